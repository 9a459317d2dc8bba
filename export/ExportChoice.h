#pragma once

#include "export/ExportRequest.h"
#include "export/ExportSettings.h"

namespace lumivex {

// The request with the user's choice, taken whole: the dialog's answer or
// lumivex-render's options. The music is a file the export reads, so it
// joins InputPaths and the output never replaces it. What the choice asks
// that the request's format cannot do (a quality for a GIF) is Validate's to
// refuse.
ExportRequest ApplyChoice(ExportRequest request, const ExportSettings& choice);

} // namespace lumivex
