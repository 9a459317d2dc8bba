#pragma once

#include "export/ExportRequest.h"
#include "export/ExportSettings.h"

namespace lumivex {

// The request with the user's choice, taken whole: the dialog's answer or
// lumivex-render's options. The music is a file the export reads, so it
// joins InputPaths and the output never replaces it. With no size asked, a
// video file of a frame with an odd side is the even size nearest the frame
// (243 x 432 gives 242 x 430). What the choice asks
// that the request's format cannot do (a quality for a GIF) is Validate's to
// refuse.
ExportRequest ApplyChoice(ExportRequest request, const ExportSettings& choice);

} // namespace lumivex
