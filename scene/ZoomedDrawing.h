#pragma once

// The holder drawn from its copy at a zoom other than 1 (DrawScene's part
// for FrameScene::Zoom != 1 without a file source).

#include "scene/Scene.h"

class QPainter;

namespace lumivex {

// Draws the holder (its ground, its picture and the marker) over a frame
// whose ground is already drawn, with the frame's top-left corner at the
// painter's origin and the frame scaled to `output` device pixels. The
// holder's corner lies at C + Zoom (place - C), C the frame's centre, and
// it is Zoom times its size; the picture is sampled bilinearly from the
// pyramid level whose pixels come nearest the output's in ratio (so that no
// level is drawn below 2^(-5/8) of its size and detail finer than the output
// has been averaged away instead of shimmering), and in a
// band of a quarter level around the middle between two levels from both,
// blended, so that the switch from one level to the next is never seen. The marker keeps its own size and place in the
// frame (at the frame's centre), cut to the zoomed holder.
void DrawZoomedHolder(QPainter& painter, const FrameScene& scene, QSize output);

} // namespace lumivex
