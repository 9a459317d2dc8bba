#pragma once

#include "export/ExportDrawing.h"
#include "export/ExportRequest.h"
#include "export/MotionBlur.h"
#include "export/Timeline.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <optional>

namespace lumivex {

// The video as the export will draw it, a frame at a time, at any size of
// the video's shape: the same timeline (PlayRequest) and the same scene and
// drawing code as RunExport.
class VideoPreview {
public:
    // Plays the request's node list and prepares the picture as RunExport does
    // for a video of `size` (empty: the request's own video size). Throws
    // ExportFailure as RunExport would tell it (no picture, a list that gives
    // no pan, too large, a picture file changed...). May take a second for a
    // large photo (it decodes the picture file): call it off the GUI thread.
    // `stop`, when given, is polled during the decode: true cancels it
    // (ExportFailure with Kind::Cancelled).
    VideoPreview(const ExportRequest& request, QSize size, const std::atomic<bool>* stop = nullptr);
    QSize Size() const;
    FrameRate Fps() const;
    std::int64_t FrameCount() const;
    double FrameTimeMs(std::int64_t frame) const; // the last frame's is the video's duration
    HolderPlace PlaceOfFrame(std::int64_t frame) const;
    const Timeline& Timing() const;
    // Frame `frame` (0..FrameCount()-1): pixel-identical to the exported
    // frame when Size() is the video's size. Valid until the next call.
    const QImage& Frame(std::int64_t frame);

private:
    FrameRate fps_;
    Timeline timeline_;
    std::optional<ExportDrawing> drawing_; // always set once constructed
    FrameBlender blender_; // for a video with motion blur
};

} // namespace lumivex
