#include "frame/Loading.h"

#include "base/Failure.h"
#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "frame/FrameLog.h"
#include "frame/FrameTexts.h"
#include "picture/PictureDecoder.h"
#include "resources/Translation.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <sys/stat.h>

namespace lumivex {

namespace {

void ReadDirectory(FormControls& c)
{
    DirectoryRows rows;
    if (!c.Dir1.Path().empty())
        rows = ListDirectoryRows(c.Dir1.Path());
    c.Dir1.SetRows(std::move(rows.Ancestors), std::move(rows.Children));
}

void ReadFiles(FormControls& c)
{
    c.File1.SetNames(
        c.File1.Path().empty() ? std::vector<std::string>() : ListFiles(c.File1.Path(), c.File1.Pattern()));
}

// Moves the lists to the folder of `full` and picks its file, when the folder
// exists.
void ShowInLists(FormControls& c, const std::string& full)
{
    const std::filesystem::path parts(full);
    const std::string folder = parts.parent_path().string();
    const std::string name = parts.filename().string();
    std::error_code error;
    if (!name.empty() && std::filesystem::is_directory(folder, error)) {
        c.Drive1.SetPath(DriveOf(folder, c.Drive1.Drives()));
        c.Dir1.SetPath(folder);
        FolderChange(c, folder); // it may be new there
        c.File1.SetFileName(name);
    }
}

// What is at the path when it is there but is no file: a folder, a device,
// a pipe or a socket, in the caption's words and the log's. Told by stat
// alone, which neither opens it (a pipe without a writer would block an
// open) nor reads it (a device never ends).
struct NotAFile {
    const char* Caption = nullptr;
    const char* Log = nullptr;
};

NotAFile NotAFileAt(const std::string& path)
{
    struct stat status { };
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return {FolderNotPictureText, "a folder, not a picture file"};
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return {DeviceNotPictureText, "a device, not a picture file"};
    if (S_ISFIFO(status.st_mode))
        return {PipeNotPictureText, "a pipe, not a picture file"};
    if (S_ISSOCK(status.st_mode))
        return {SocketNotPictureText, "a socket, not a picture file"};
    return {};
}

LoadRequest Ask(const FormControls& c, LoadingState& s, std::string path)
{
    return {++s.Asked, std::move(path), c.Check1.Value() ? LargePicture::ShowWhole : LargePicture::ShowPart};
}

// A failed load's reason as the caption shows it: a picture file's refusal
// in plain words (a picture too large with the limit), any other failure as
// undecodable.
std::string RefusalReason(const Failure& failure)
{
    const bool refused = failure.Kind() == FailureKind::Picture;
    std::string reason = TrText(refused ? RefusalText(failure.Refusal()) : UndecodableText);
    if (refused && failure.Refusal() == PictureRefusal::TooLarge)
        reason += Filled(TrText(TooLargeLimitText), {std::to_string(PictureSideLimit)});
    return reason;
}

} // namespace

void Drive1Change(FormControls& c, const std::string& currentDirectory)
{
    c.Dir1.SetPath(DriveDirectory(c.Drive1.Path(), currentDirectory, c.Drive1.Drives()));
}

void Dir1Change(FormControls& c)
{
    ReadDirectory(c);
    c.File1.SetPath(c.Dir1.Path());
    ReadFiles(c);
}

void VolumesChange(FormControls& c, const std::vector<Volume>& volumes)
{
    c.Drive1.SetDrives(DrivesFromVolumes(volumes));
}

void FolderChange(FormControls& c, const std::string& folder)
{
    if (!folder.empty() && folder == c.Dir1.Path())
        ReadDirectory(c);
    if (!folder.empty() && folder == c.File1.Path())
        ReadFiles(c);
}

LoadRequest AskFile1Load(const FormControls& c, LoadingState& s)
{
    return Ask(c, s, JoinPath(c.Dir1.Path(), c.File1.FileName()));
}

LoadRequest AskOpenPicture(
    FormControls& c, LoadingState& s, const std::string& path, const std::string& currentDirectory)
{
    const std::string full = AbsolutePath(path, currentDirectory);
    ShowInLists(c, full);
    return Ask(c, s, full);
}

LoadResult RunLoad(const PictureDecoder& decode, const LoadRequest& request)
{
    LoadResult result {request.Serial, request.Path, nullptr, nullptr, nullptr};
    // What is no file is never opened; ApplyLoad names what it is.
    if (NotAFileAt(request.Path).Caption)
        return result;
    try {
        result.Picture = decode(request.Path, request.Large);
        // Off the user-interface thread where the load runs there.
        result.Levels = BuildMipPyramid(result.Picture);
    } catch (...) {
        result.Error = std::current_exception();
    }
    return result;
}

LoadApplied ApplyLoad(FormControls& c, LoadingState& s, LoadResult result)
{
    if (result.Serial != s.Asked) {
        qCInfo(LoadingLog) << "a newer load was asked for than" << result.Path.c_str();
        return LoadApplied::Superseded;
    }
    s.Applied = result.Serial;
    s.PicturePath = result.Path;
    c.Form1.SetCaption(Filled(TrText(LoadedCaption), {s.PicturePath}));
    if (const NotAFile what = NotAFileAt(s.PicturePath); what.Caption) {
        qCInfo(LoadingLog) << "cannot load" << s.PicturePath.c_str() << ":" << what.Log;
        c.Form1.SetCaption(Filled(TrText(NotLoadedCaption), {s.PicturePath, TrText(what.Caption)}));
        return LoadApplied::Refused;
    }
    PictureHandle picture;
    MipPyramidHandle levels;
    try {
        if (result.Error)
            std::rethrow_exception(result.Error);
        picture = std::move(result.Picture);
        levels = std::move(result.Levels);
    } catch (const Failure& failure) {
        // Saying "loaded" for a file that did not load would report a failure
        // as success; everything else stays as it was. The reason is kept:
        // in the caption in plain words and, on request (QT_LOGGING_RULES=
        // "lumivex.frame.loading.info=true"), in the log as the decoder gave it.
        qCInfo(LoadingLog) << "cannot load" << s.PicturePath.c_str() << ":" << failure.what();
        c.Form1.SetCaption(Filled(TrText(NotLoadedCaption), {s.PicturePath, RefusalReason(failure)}));
        return LoadApplied::Refused;
    }
    // The holder takes the size the export gives it too.
    const HolderTwips size = HolderSizeFor(*picture);
    // A side cut to its limit shows only the picture's top-left part: said
    // beside Check1 until the next load, so that no crop goes unnoticed.
    c.Label6.SetVisible(
        size.Width < picture->HolderWidth() * TwipsPerPixel || size.Height < picture->HolderHeight() * TwipsPerPixel);
    // Reductions made for another picture are not kept beside this one.
    if (levels && levels->Copy != picture)
        levels = nullptr;
    c.Picture2.SetPicture(std::move(picture), std::move(levels));
    c.Picture2.SetLeft(0);
    c.Picture2.SetTop(0);
    c.Picture2.SetZoom(1);
    c.Picture2.SetWidth(size.Width);
    c.Picture2.SetHeight(size.Height);
    c.HScroll1.SetValue(0);
    c.VScroll1.SetValue(0);
    c.Text1.SetText("");
    c.HScroll2.SetValue(3);
    c.Image1.SetVisible(true);
    return LoadApplied::Loaded;
}

bool File1Click(FormControls& c, LoadingState& s, const PictureDecoder& decode)
{
    return ApplyLoad(c, s, RunLoad(decode, AskFile1Load(c, s))) == LoadApplied::Loaded;
}

bool OpenPicture(FormControls& c, LoadingState& s, const PictureDecoder& decode, const std::string& path,
    const std::string& currentDirectory)
{
    return ApplyLoad(c, s, RunLoad(decode, AskOpenPicture(c, s, path, currentDirectory))) == LoadApplied::Loaded;
}

} // namespace lumivex
