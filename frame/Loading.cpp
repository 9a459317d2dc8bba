#include "frame/Loading.h"

#include "controls/Failure.h"
#include "controls/FormControls.h"
#include "frame/FileChooser.h"
#include "frame/FrameLog.h"
#include "frame/FrameTexts.h"
#include "path/Path.h"
#include "picture/PictureDecoder.h"

#include <algorithm>
#include <cstdint>

namespace lumivex {

FittedSize FittedHolderSize(int uprightWidth, int uprightHeight)
{
    const std::int64_t w = uprightWidth;
    const std::int64_t h = uprightHeight;
    if (w <= HolderShownLimits.WidthLimit && h <= HolderShownLimits.HeightLimit)
        return {uprightWidth, uprightHeight, 1.0, false};
    const std::int64_t boxWidth = HolderShownLimits.WidthCut;
    const std::int64_t boxHeight = HolderShownLimits.HeightCut;
    // The side that meets the box first takes its length; the other is
    // rounded from the exact ratio in whole numbers (halves up).
    const auto rounded = [](std::int64_t side, std::int64_t num, std::int64_t den) {
        return static_cast<int>(std::max<std::int64_t>(1, (2 * side * num + den) / (2 * den)));
    };
    if (boxWidth * h <= boxHeight * w)
        return {
            static_cast<int>(boxWidth), rounded(h, boxWidth, w), static_cast<double>(boxWidth) / uprightWidth, true};
    return {
        rounded(w, boxHeight, h), static_cast<int>(boxHeight), static_cast<double>(boxHeight) / uprightHeight, true};
}

PictureHandle DecodeHolderPicture(const std::string& path, LargePicture large)
{
    if (large == LargePicture::ShowPart)
        return DecodePicture(path, HolderShownLimits);
    return DecodePicture(path, HolderShownLimits, [](int uprightWidth, int uprightHeight) {
        const FittedSize size = FittedHolderSize(uprightWidth, uprightHeight);
        return HeldSize {size.Width, size.Height, size.Scale, size.Fitted};
    });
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
        picture = decode(s.PicturePath, c.Check1.Value() ? LargePicture::ShowWhole : LargePicture::ShowPart);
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
