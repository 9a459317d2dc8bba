#include "frame/Loading.h"

#include "base/Failure.h"
#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "frame/FrameLog.h"
#include "frame/FrameTexts.h"
#include "picture/PictureDecoder.h"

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

bool LoadPicture(FormControls& c, LoadingState& s, const PictureDecoder& decode, const std::string& path)
{
    s.PicturePath = path;
    c.Form1.SetCaption(LoadedCaptionPrefix + s.PicturePath);
    if (const NotAFile what = NotAFileAt(s.PicturePath); what.Caption) {
        qCInfo(LoadingLog) << "cannot load" << s.PicturePath.c_str() << ":" << what.Log;
        c.Form1.SetCaption(NotLoadedCaptionPrefix + s.PicturePath + CaptionNote(what.Caption));
        return false;
    }
    PictureHandle picture;
    try {
        picture = decode(s.PicturePath, c.Check1.Value() ? LargePicture::ShowWhole : LargePicture::ShowPart);
    } catch (const Failure& failure) {
        // Saying "loaded" for a file that did not load would report a failure
        // as success; everything else stays as it was. The reason is kept:
        // in the caption in plain words and, on request (QT_LOGGING_RULES=
        // "lumivex.frame.loading.info=true"), in the log as the decoder gave it.
        qCInfo(LoadingLog) << "cannot load" << s.PicturePath.c_str() << ":" << failure.what();
        c.Form1.SetCaption(NotLoadedCaptionPrefix + s.PicturePath + RefusalNote(failure));
        return false;
    }
    // The holder takes the size the export gives it too.
    const HolderTwips size = HolderSizeFor(*picture);
    c.Picture2.SetPicture(std::move(picture));
    c.Picture2.SetLeft(0);
    c.Picture2.SetTop(0);
    c.Picture2.SetWidth(size.Width);
    c.Picture2.SetHeight(size.Height);
    c.HScroll1.SetValue(0);
    c.VScroll1.SetValue(0);
    c.Text1.SetText("");
    c.HScroll2.SetValue(3);
    c.Image1.SetVisible(true);
    return true;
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

bool File1Click(FormControls& c, LoadingState& s, const PictureDecoder& decode)
{
    return LoadPicture(c, s, decode, JoinPath(c.Dir1.Path(), c.File1.FileName()));
}

bool OpenPicture(FormControls& c, LoadingState& s, const PictureDecoder& decode, const std::string& path,
    const std::string& currentDirectory)
{
    const std::string full = AbsolutePath(path, currentDirectory);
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
    return LoadPicture(c, s, decode, full);
}

} // namespace lumivex
