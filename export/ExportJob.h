#pragma once

#include "export/OutputFormat.h"
#include "frame/FramePainter.h"
#include "path/Stepper.h"

#include <QImage>

#include <string>
#include <vector>

namespace lumivex {

struct FormControls;

// Everything an export needs, copied from the window at one moment, so that
// a worker thread never touches the window's controls. The picture handle
// is shared, read-only.
struct ExportJob {
    std::string NodeText; // the node list, one shown line per line
    bool HighMode = false;
    FrameScene Scene; // the frame as playback shows it; the holder's place is set per frame
    QImage Title; // the title picture at the frame's corner
    int Fps = 30;
    OutputFormat Format = OutputFormat::Mp4;
    std::string OutputPath;
    // The files the export reads (the picture, a node list file): the output
    // never replaces them.
    std::vector<std::string> InputPaths;
    // The video's size; empty for the frame's own. Another size draws from
    // the picture file's own pixels, which must still be at PicturePath.
    QSize VideoSize;
    std::string PicturePath;
};

// The job for the window's current state: its node list as the text box
// shows it, its step mode, its frame and picture. The marker is left out,
// since playback hides it.
ExportJob SnapshotForExport(const FormControls& c, StepMode mode, const std::string& picturePath);

} // namespace lumivex
