#pragma once

#include "encode/OutputFormat.h"
#include "export/ExportRequest.h"
#include "render/Timeline.h"
#include "render/VideoDrawing.h"

namespace lumivex {

// Prepares the drawing of the request's timeline at request.VideoSize
// (empty: the frame's own size): the holder's copy at the frame's size for a
// pan without zoom; else the region of the picture file the frames show,
// decoded at the detail they need, planned whole and refused (TooLarge,
// naming a size that works) when it would not fit the export's memory in
// `format` (export/ExportMemory.h). The request must hold a picture. Throws
// an export's Failure (FailureOf); a decode stopped by its DecodeStopScope is Cancelled.
VideoDrawing PrepareDrawing(const ExportRequest& request, OutputFormat format, const Timeline& timeline);

} // namespace lumivex
