#include "export/ExportJob.h"

#include "controls/FormControls.h"

namespace lumivex {

ExportJob SnapshotForExport(const FormControls& c, StepMode mode, const std::string& picturePath)
{
    ExportJob job;
    // The lines as the box shows them (wrapped where the window wraps), so
    // that playback without the window reads the very same lines.
    const auto& lines = c.Text1.ShownLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            job.NodeText += '\n';
        job.NodeText += lines[i];
    }
    job.HighMode = mode == StepMode::High;
    job.Scene = SceneOf(c);
    job.Scene.MarkerVisible = false;
    if (!picturePath.empty())
        job.InputPaths.push_back(picturePath);
    job.PicturePath = picturePath;
    return job;
}

} // namespace lumivex
