#include "export/ExportJob.h"

#include "controls/FormControls.h"
#include "path/Path.h"

namespace lumivex {

ExportJob SnapshotForExport(const FormControls& c, const PlaybackState& s)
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
    job.HighMode = s.StepLength == HighStepLength;
    job.Scene = SceneOf(c);
    job.Scene.MarkerVisible = false;
    if (!s.PicturePath.empty())
        job.InputPaths.push_back(s.PicturePath);
    job.PicturePath = s.PicturePath;
    return job;
}

} // namespace lumivex
