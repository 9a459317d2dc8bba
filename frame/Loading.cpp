#include "frame/Loading.h"

#include "controls/Failure.h"
#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "frame/FrameLog.h"
#include "frame/FrameTexts.h"
#include "path/Path.h"
#include "picture/PictureDecoder.h"

namespace lumivex {

PictureHandle DecodeHolderPicture(const std::string& path)
{
    return DecodePicture(path, HolderShownLimits);
}

void Drive1Change(FormControls& c, const std::string& currentDirectory)
{
    c.Dir1.SetPath(DriveDirectory(c.Drive1.Path(), currentDirectory, ListDrives()));
}

void Dir1Change(FormControls& c)
{
    c.File1.SetPath(c.Dir1.Path());
}

void File1Click(FormControls& c, PlaybackState& s, const PictureDecoder& decode)
{
    s.PicturePath = JoinPath(c.Dir1.Path(), c.File1.FileName());
    c.Form1.SetCaption(LoadedCaptionPrefix + s.PicturePath);
    PictureHandle picture;
    try {
        picture = decode(s.PicturePath);
    } catch (const Failure& failure) {
        // Saying "loaded" for a file that did not load would report a failure
        // as success; everything else stays as it was. The reason is kept:
        // in the caption in plain words and, on request (QT_LOGGING_RULES=
        // "lumivex.frame.loading.info=true"), in the log as the decoder gave it.
        qCInfo(LoadingLog) << "cannot load" << s.PicturePath.c_str() << ":" << failure.what();
        c.Form1.SetCaption(NotLoadedCaptionPrefix + s.PicturePath + RefusalNote(failure));
        return;
    }
    c.Picture2.SetPicture(std::move(picture));
    c.Picture2.SetLeft(0);
    c.Picture2.SetTop(0);
    if (c.Picture2.Width() > HolderWidthLimit)
        c.Picture2.SetWidth(HolderWidthCut);
    if (c.Picture2.Height() > HolderHeightLimit)
        c.Picture2.SetHeight(HolderHeightCut);
    c.HScroll1.SetValue(0);
    c.VScroll1.SetValue(0);
    c.Text1.SetText("");
    c.Timer1.SetEnabled(false);
    c.Command1.SetCaption(StartCaption);
    c.HScroll2.SetValue(3);
    c.Image1.SetVisible(true);
}

} // namespace lumivex
