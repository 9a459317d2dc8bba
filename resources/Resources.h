#pragma once

#include <QIcon>
#include <QImage>

namespace lumivex {

// The pictures compiled into the program.
QImage TitleImage(); // 576 x 432, shown by the frame at its corner
QImage MarkerImage(); // 10 x 10, the centre marker
QIcon AppIcon();

} // namespace lumivex
