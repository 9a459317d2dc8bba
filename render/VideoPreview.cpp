/*
 * Serves a prepared video's frames on demand. Timing questions go to the Timeline at the stored
 * rate. The frame count and the pixels come from the VideoDrawing's precomputed places and
 * renderer, or from the FrameBlender when the drawing carries motion-blur views.
 */
#include "render/VideoPreview.h"

#include <algorithm>

namespace lumivex {

VideoPreview::VideoPreview(Timeline timeline, FrameRate fps, VideoDrawing drawing)
    : fps_(fps)
    , timeline_(std::move(timeline))
    , drawing_(std::move(drawing))
{
}

QSize VideoPreview::Size() const
{
    return drawing_.Renderer.Size();
}

FrameRate VideoPreview::Fps() const
{
    return fps_;
}

std::int64_t VideoPreview::FrameCount() const
{
    return static_cast<std::int64_t>(drawing_.Places.size());
}

double VideoPreview::FrameTimeMs(std::int64_t frame) const
{
    return timeline_.FrameTimeMs(frame, fps_);
}

View VideoPreview::PlaceOfFrame(std::int64_t frame) const
{
    return timeline_.PlaceOfFrame(frame, fps_);
}

const Timeline& VideoPreview::Timing() const
{
    return timeline_;
}

const QImage& VideoPreview::Frame(std::int64_t frame)
{
    // A slider's position out of range shows the nearest end.
    const std::int64_t at = std::clamp<std::int64_t>(frame, 0, FrameCount() - 1);
    // With motion blur, a frame's image is the blender's average of its views rather than one
    // render of its place; Places still sets the frame count and the clamp.
    if (!drawing_.BlurViews.empty())
        return blender_.Blend(drawing_.Renderer, drawing_.BlurViews[static_cast<std::size_t>(at)]);
    return drawing_.Renderer.Render(drawing_.Places[static_cast<std::size_t>(at)]);
}

} // namespace lumivex
