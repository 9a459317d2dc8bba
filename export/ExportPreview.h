#pragma once

#include "export/ExportRequest.h"
#include "render/VideoPreview.h"

#include <QSize>

#include <atomic>

namespace lumivex {

// The request's video as RunExport would draw it, at `size` (empty: the
// request's own video size): its node list played and its picture prepared
// as RunExport does. Throws ExportFailure as RunExport would tell it (no
// picture, a list that gives no pan, too large, a picture file changed...).
// May take a second for a large photo (it decodes the picture file): call it
// off the GUI thread. `stop`, when given, is polled during the decode: true
// cancels it (ExportFailure with Kind::Cancelled).
VideoPreview PreparePreview(const ExportRequest& request, QSize size, const std::atomic<bool>* stop = nullptr);

} // namespace lumivex
