#pragma once

// Motion blur: a frame that shows what a film camera's open shutter sees,
// the average of drawings of the view along its exact path (pan and zoom)
// over the shutter's share of the frame interval, centred on the frame's
// own time. A still view costs one drawing and gives the sharp frame.

#include "path/FrameRate.h"
#include "render/FrameRenderer.h"
#include "render/Timeline.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace lumivex {

// The shutter takes 0 (none: sharp frames) to 360 degrees of the interval.
inline constexpr int MaxShutterDegrees = 360;

// No two samples of a frame lie further apart than this, in video pixels of
// travel at the frame's fastest point; a frame takes at most MaxShutterSamples.
inline constexpr double ShutterSampleSpacing = 0.5;
// Each drawing is smooth to the sub-pixel, so a sharp edge's value is a
// bent line of its place, and n evenly spread drawings over L pixels of
// travel miss its continuous average by up to L / (8 n^2) of the edge's
// contrast: at least sqrt(ShutterAccuracy x L) drawings keep that within
// half a level of 255 (with the rounding, within one).
inline constexpr double ShutterAccuracy = 64;
inline constexpr int MaxShutterSamples = 256;

// How far the point of the frame that moves most travels (video pixels)
// from view `from` to view `to`, in a frame of `frame` pixels drawn at
// `video` pixels: the corners, where a zoom moves points fastest.
double FastestTravel(View from, View to, QSize frame, QSize video);

// The views frame `frame` averages with a shutter of `degrees`: one, the
// frame's own, for 0 degrees or a still view; else enough, evenly spread in
// time over the open shutter (clamped to the video), that neighbours lie
// at most ShutterSampleSpacing apart where the view moves fastest.
std::vector<View> ShutterPlaces(
    const Timeline& timeline, FrameRate fps, std::int64_t frame, int degrees, QSize framePixels, QSize video);

// Averages drawings of the renderer's scene into one frame, rounding to the
// nearest; one view gives the renderer's own frame bit for bit.
class FrameBlender {
public:
    const QImage& Blend(FrameRenderer& renderer, const std::vector<View>& views);

private:
    std::vector<std::uint32_t> sums_;
    QImage frame_;
};

} // namespace lumivex
