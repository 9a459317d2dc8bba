#pragma once

#include "view/ExportController.h"

#include <QSize>
#include <QString>


class QWidget;

namespace lumivex {

// The export dialog, where the video is prepared: a file name, a format by
// its filter (MP4, GIF or a folder of PNG frames), the frame rate and the
// video's size (the frame's own first and chosen; then the larger sizes with
// its shape), "缓入缓出" (无, 首尾 or 节点处; 无 chosen), and, for an MP4, its
// quality ("质量": 标准, 高 or 最高, 高 chosen) and its music ("配乐…", an
// audio file, none at first). Below them a map of the pan over the picture
// (a click on a view selects its line in the window's list) and a preview
// of the video at the options chosen, prepared off this thread and again at
// every change of an option that shows in the video; "刷新" reads the
// window's export again. A video name without its
// format's ending gets it; when that makes the name of a file that exists,
// the dialog asks before replacing it, as it does for a name typed whole. For
// PNG frames an existing folder can be chosen; whether to replace the frames
// in it is asked afterwards. An answer that `request` with it would not
// pass Validate() for (a name that would replace the loaded picture) is
// refused with a message and never offered for replacing.
//
// Not modal: it is shown and returned at once, and deletes itself when it
// closes; the question's Chosen is called when the user has chosen.
QWidget* AskOutput(QWidget& parent, ExportController::Question question);

} // namespace lumivex
