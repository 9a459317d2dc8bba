#pragma once

// The window's frame as a scene (scene/Scene.h): what the controls show at
// one moment, drawn by the one scene drawing function.

#include "scene/Scene.h"

#include <QImage>

class QPainter;

namespace lumivex {

struct FormControls;

// The frame, the holder and the marker as the controls have them; the title
// and marker pictures are left null for the caller to give.
FrameScene SceneOf(const FormControls& c);

// The controls' frame with this title and marker, at the frame's own size:
// DrawScene of SceneOf(c) with the two pictures.
void PaintFrame(QPainter& painter, const FrameScene& scene, const QImage& title, const QImage& marker);

} // namespace lumivex
