#pragma once

#include "render/MotionBlur.h"
#include "render/Timeline.h"
#include "render/VideoDrawing.h"

#include <QImage>
#include <QSize>

#include <cstdint>

namespace lumivex {

// The video as the export will draw it, a frame at a time, at any size of
// the video's shape: the same timeline and the same scene and drawing code
// as the export.
class VideoPreview {
public:
    // The video of a timeline at `fps`, drawn by `drawing` (prepared from a
    // request by export/ExportPreview.h's PreparePreview).
    VideoPreview(Timeline timeline, FrameRate fps, VideoDrawing drawing);
    QSize Size() const;
    FrameRate Fps() const;
    std::int64_t FrameCount() const;
    double FrameTimeMs(std::int64_t frame) const; // the last frame's is the video's duration
    View PlaceOfFrame(std::int64_t frame) const;
    const Timeline& Timing() const;
    // Frame `frame` (0..FrameCount()-1): pixel-identical to the exported
    // frame when Size() is the video's size. Valid until the next call.
    const QImage& Frame(std::int64_t frame);

private:
    FrameRate fps_;
    Timeline timeline_;
    VideoDrawing drawing_;
    FrameBlender blender_; // for a video with motion blur
};

} // namespace lumivex
