/*
 * Copies what the frame, holder and marker controls show at one moment into a FrameScene and hands
 * it, with the title and marker images, to DrawScene.
 */
#include "frame/FramePainter.h"

#include "controls/FormControls.h"
#include "frame/Frame.h"

namespace lumivex {

FrameScene SceneOf(const FormControls& c)
{
    FrameScene scene;
    scene.FrameWidth = c.Picture1.Width();
    scene.FrameHeight = c.Picture1.Height();
    scene.FrameColor = c.Picture1.BackColor();
    scene.HolderVisible = c.Picture2.Visible();
    scene.Holder.X = c.Picture2.Left();
    scene.Holder.Y = c.Picture2.Top();
    scene.HolderWidth = c.Picture2.Width();
    scene.HolderHeight = c.Picture2.Height();
    scene.HolderColor = c.Picture2.BackColor();
    scene.Holder.Zoom = c.Picture2.Zoom();
    scene.HolderPicture = c.Picture2.GetPicture();
    scene.HolderLevels = c.Picture2.Levels();
    scene.MarkerVisible = c.Image1.Visible();
    scene.MarkerLeft = c.Image1.Left();
    scene.MarkerTop = c.Image1.Top();
    scene.MarkerWidth = c.Image1.Width();
    scene.MarkerHeight = c.Image1.Height();
    return scene;
}

void PaintFrame(QPainter& painter, const FrameScene& scene, const QImage& title, const QImage& marker)
{
    // The images go into a copy, so the scene passed in keeps its null pictures and can be painted
    // again with other images.
    FrameScene drawn = scene;
    drawn.Title = title;
    drawn.Marker = marker;
    DrawScene(painter, drawn);
}

} // namespace lumivex
