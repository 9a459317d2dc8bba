#pragma once

#include "export/ExportJob.h"

#include <string>

namespace lumivex {

// The job that the window would give after loading `picturePath` with its
// own loading code, choosing frame preset `presetIndex` (0 to 3, as Option1
// to Option4), typing `nodeText` into the node list and choosing the step
// mode; `showWhole` checks Check1 ("缩小大图以显示全图") before the load.
// Throws ExportFailure when the picture is missing or cannot be decoded.
ExportJob JobForFiles(const std::string& picturePath, const std::string& nodeText, int presetIndex, bool highMode,
    bool showWhole = false);

} // namespace lumivex
