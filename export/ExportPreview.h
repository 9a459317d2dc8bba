#pragma once

#include "export/ExportRequest.h"
#include "render/VideoPreview.h"

#include <QSize>

#include <atomic>

namespace lumivex {

// The request's video as RunExport would draw it, at `size` (empty: the
// request's own video size): its node list played and its picture prepared
// as RunExport does. Throws a Failure that ProblemOf tells as RunExport would (no
// picture, a list that gives no pan, too large, a picture file changed...).
// May take a second for a large photo (it decodes the picture file): call it
// off the GUI thread. `stop`, when given, is polled during the decode: true
// cancels it (a Failure of kind Stopped, told as Cancelled).
VideoPreview PreparePreview(const ExportRequest& request, QSize size, const std::atomic<bool>* stop = nullptr);

} // namespace lumivex
