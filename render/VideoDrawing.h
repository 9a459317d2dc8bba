#pragma once

#include "render/FrameRenderer.h"
#include "render/Timeline.h"
#include "render/VideoSource.h"

#include "picture/PictureDecoder.h"
#include "scene/Scene.h"

#include <QSize>

#include <string>
#include <vector>

namespace lumivex {

// What the frames of a video are drawn from, assembled above this layer
// (export/ExportDrawing.h): the frame's scene with the holder's copy of the
// picture, the file that copy was loaded from, and the video's size.
struct DrawingInput {
    FrameScene Scene;
    std::string PicturePath;
    QSize Video; // empty: the frame's own size
};

// What draws a video: every frame's place, known before any is drawn, and
// the renderer for the video's size. The export and the preview both draw
// from this, so a preview frame is an exported frame.
struct VideoDrawing {
    std::vector<View> Places; // index = frame, at the video's rate
    // Some frame zooms: the renderer draws from the picture file's levels
    // (LevelResampler), and the export draws on worker threads.
    bool Zooms = false;
    FrameRenderer Renderer;
    // With motion blur: the views each frame averages (render/MotionBlur.h);
    // empty without.
    std::vector<std::vector<View>> BlurViews {};
};

// The facts of the picture file the holder's copy was loaded from. Throws
// Failure: a file gone (a picture failure, NotFound), no longer that file
// (Changed), unreadable (a picture failure), or a scan stopped by its
// DecodeStopScope (Stopped).
PictureFacts LoadedFileFacts(const DrawingInput& input);

// The input's scene drawing from the picture file: at the levels of `plan`
// (a pan that zooms) or over the region of `plan` (a video of another size
// than the frame). Decodes; throws as LoadedFileFacts.
FrameScene SceneWithLevels(const DrawingInput& input, const LevelPlan& plan);
FrameScene SceneWithRegion(const DrawingInput& input, const SourcePlan& plan);

// The frames drawn at once beside the one the writer takes, for a pan that zooms.
int DrawingThreads();

} // namespace lumivex
