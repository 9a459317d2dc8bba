#pragma once

// Judges what opening a file through the file list did to the main window:
// a file that does not load leaves the picture, its place and size, the node
// list, playback and the marker as they were; one that loads gives the
// holder the picture's size within the limits, at the frame's corner, with
// the list emptied and playback stopped, and a held picture whose pixels
// match its size (with Check1 checked, a large one scaled to its fitted size).

#include "controls/ControlTexts.h"
#include "controls/PictureBox.h"
#include "form/Form1.h"
#include "frame/Loading.h"

#include <cstddef>
#include <string>

namespace lumivex::evidence {

// Everything a failed load must leave as it was.
struct FormSnapshot {
    explicit FormSnapshot(const Form1& form)
    {
        const FormControls& c = form.Controls();
        Picture = c.Picture2.GetPicture();
        Left = c.Picture2.Left();
        Top = c.Picture2.Top();
        Width = c.Picture2.Width();
        Height = c.Picture2.Height();
        HScroll1 = c.HScroll1.Value();
        VScroll1 = c.VScroll1.Value();
        HScroll2 = c.HScroll2.Value();
        List = c.Text1.Text();
        Running = c.Timer1.Enabled();
        Command1 = c.Command1.Caption();
        MarkerVisible = c.Image1.Visible();
        MarkerLeft = c.Image1.Left();
        MarkerTop = c.Image1.Top();
    }
    bool operator==(const FormSnapshot&) const = default;

    PictureHandle Picture;
    float Left = 0, Top = 0, Width = 0, Height = 0;
    int HScroll1 = 0, VScroll1 = 0, HScroll2 = 0;
    std::string List;
    bool Running = false;
    std::string Command1;
    bool MarkerVisible = false;
    float MarkerLeft = 0, MarkerTop = 0;
};

struct LoadOutcome {
    bool Loaded = false;
    std::string Problem; // empty when the window is as it must be
};

inline float HolderSizeFor(int pixels, float limit, float cut)
{
    const float twips = static_cast<float>(pixels * TwipsPerPixel);
    return twips > limit ? cut : twips;
}

inline std::string LoadedProblem(const Form1& form)
{
    const FormControls& c = form.Controls();
    const Picture& picture = *c.Picture2.GetPicture();
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > picture.FullWidth
        || picture.Height > picture.FullHeight)
        return "the held part of the picture does not fit the picture";
    if (picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height))
        return "the pixels do not match the held size";
    if (picture.Fitted) {
        const FittedSize fitted = FittedHolderSize(picture.FullWidth, picture.FullHeight);
        if (!c.Check1.Value() || !fitted.Fitted || picture.Width != fitted.Width || picture.Height != fitted.Height)
            return "a picture was scaled down other than the fitting rule says";
        if (c.Picture2.Width() != static_cast<float>(picture.Width * TwipsPerPixel)
            || c.Picture2.Height() != static_cast<float>(picture.Height * TwipsPerPixel))
            return "the holder's size is not the scaled picture's";
    } else if (c.Picture2.Width() != HolderSizeFor(picture.FullWidth, HolderWidthLimit, HolderWidthCut)
        || c.Picture2.Height() != HolderSizeFor(picture.FullHeight, HolderHeightLimit, HolderHeightCut)) {
        return "the holder's size is not the picture's within the limits";
    } else if (c.Check1.Value() && FittedHolderSize(picture.FullWidth, picture.FullHeight).Fitted) {
        return "a picture too large for the holder was cut though it was to be shown whole";
    }
    if (c.Picture2.Left() != 0 || c.Picture2.Top() != 0)
        return "the holder is not at the frame's corner";
    if (!c.Text1.Text().empty() || c.Timer1.Enabled() || c.Command1.Caption() != StartCaption)
        return "the node list or playback was not reset";
    if (!c.Image1.Visible())
        return "the marker is hidden";
    return {};
}

// `before` was taken just before the file was opened.
inline LoadOutcome JudgeLoad(const FormSnapshot& before, const Form1& after)
{
    if (after.Controls().Picture2.GetPicture() != before.Picture)
        return {true, LoadedProblem(after)};
    if (!(FormSnapshot(after) == before))
        return {false, "a file that did not load changed the window"};
    return {false, {}};
}

} // namespace lumivex::evidence
