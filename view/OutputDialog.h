#pragma once

#include "view/ExportController.h"

#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace lumivex {

// The export's save dialog: a file name, a format by its filter (MP4, GIF or
// a folder of PNG frames), the frame rate and the video's size (the frame's
// own, `frame`, first and chosen; then the larger sizes with its shape), and,
// for an MP4, its quality ("质量": 标准, 高 or 最高, 高 chosen) and its music
// ("配乐…", an audio file, none at first). A video name without its
// format's ending gets it; when that makes the name of a file that exists,
// the dialog asks before replacing it, as it does for a name typed whole. For
// PNG frames an existing folder can be chosen; whether to replace the frames
// in it is asked afterwards. An answer that `request` with it would not
// pass Validate() for (a name that would replace the loaded picture) is
// refused with a message and never offered for replacing. None when the
// user cancels.
std::optional<ExportController::Choice> AskOutput(
    QWidget& parent, const QString& suggested, const ExportRequest& request);

} // namespace lumivex
