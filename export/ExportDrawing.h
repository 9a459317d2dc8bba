#pragma once

#include "export/ExportRequest.h"
#include "export/FrameRenderer.h"
#include "export/OutputFormat.h"
#include "export/Timeline.h"

#include <vector>

namespace lumivex {

// What draws a request's video: every frame's place, known before any is
// drawn, and the renderer for the request's video size. RunExport and
// VideoPreview both draw from this, so a preview frame is an exported frame.
struct ExportDrawing {
    std::vector<HolderPlace> Places; // index = frame, at the request's rate
    // Some frame zooms: the renderer draws from the picture file's levels
    // (LevelResampler), and the export draws on worker threads.
    bool Zooms = false;
    FrameRenderer Renderer;
    // With motion blur (ExportRequest::ShutterDegrees): the views each frame
    // averages (ShutterPlaces, export/MotionBlur.h); empty without.
    std::vector<std::vector<HolderPlace>> Shutter {};
};

// Prepares the drawing of the request's timeline at request.VideoSize
// (empty: the frame's own size): the holder's copy at the frame's size for a
// pan without zoom; else the region of the picture file the frames show,
// decoded at the detail they need, planned whole and refused (TooLarge,
// naming a size that works) when it would not fit the export's memory in
// `format`. The request must hold a picture. Throws ExportFailure; a decode
// stopped by its DecodeStopScope is Cancelled.
ExportDrawing PrepareDrawing(const ExportRequest& request, OutputFormat format, const Timeline& timeline);

// The frames drawn at once beside the one the writer takes, for a pan that zooms.
int DrawingThreads();

} // namespace lumivex
