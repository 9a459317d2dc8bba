/*
 * Builds an export job from a picture file and node text. It drives a fresh set of form controls
 * through the window's own loading and preset handlers, then snapshots them. The path is checked
 * on disk first, and a load that leaves Picture2 empty is reported as unreadable.
 */
#include "export/FileJob.h"

#include "controls/FormControls.h"
#include "export/ExportProblem.h"
#include "frame/Frame.h"
#include "frame/Loading.h"
#include "picture/PictureDecoder.h"

#include <filesystem>

namespace lumivex {

ExportJob JobForFiles(
    const std::string& picturePath, const std::string& nodeText, int presetIndex, bool highMode, bool showWhole)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // With an error code these checks return false instead of throwing, so a path that cannot be
    // examined falls through to PictureMissing.
    if (fs::is_directory(picturePath, error))
        throw ExportFailure({ExportProblem::Kind::PictureIsFolder, picturePath, {}, {}});
    if (!fs::is_regular_file(picturePath, error))
        throw ExportFailure({ExportProblem::Kind::PictureMissing, picturePath, {}, {}});

    FormControls c;
    LoadingState loading;
    const fs::path full = fs::absolute(picturePath, error);
    c.Dir1.SetPath(full.parent_path().string());
    c.File1.SetFileName(full.filename().string());
    c.Check1.SetValue(showWhole);
    File1Click(c, loading, DecodeHolderPicture);
    if (!c.Picture2.GetPicture())
        throw ExportFailure({ExportProblem::Kind::PictureUnreadable, picturePath, {}, {}});

    OptionClick(c, presetIndex);
    c.Text1.SetText(nodeText);
    ExportJob job = SnapshotForExport(c, highMode ? StepMode::High : StepMode::Normal, loading.PicturePath);
    job.InputPaths = {picturePath};
    return job;
}

} // namespace lumivex
