/*
 * Handles the frame size options, panning with the two scroll bars and the holder drag,
 * re-centring the marker after each. The bars set the holder's offset as a negative share of its
 * size; a drop goes the other way, turning the new offset into bar values with ScrollValueFor. A
 * drag needs MouseDown, then DragOver to take the anchor, then MouseUp.
 */
#include "frame/Frame.h"

#include "base/Failure.h"
#include "base/Units.h"
#include "controls/FormControls.h"
#include "path/NumericText.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// Subtracted from both coordinates so that a marker 2 * HalfMarker across has its centre, not its
// corner, on the frame's centre.
constexpr float HalfMarker = 75;

} // namespace

int ScrollValueFor(const ScrollBar& bar, float offset, float size)
{
    if (size == 0)
        throw Failure(FailureKind::Refused, "holder without size");
    // Example: Max 100, offset -1500, size 3000 gives 50; fabs turns the holder's negative offsets
    // into positive bar values.
    const float fraction = std::fabs(static_cast<float>(bar.Max()) * offset / size);
    const double clamped
        = std::clamp(static_cast<double>(fraction), static_cast<double>(bar.Min()), static_cast<double>(bar.Max()));
    return RoundHalfEven(clamped, IntWidth::Bits16);
}

void RecentreMarker(FormControls& c)
{
    c.Image1.SetLeft(c.Picture1.Width() / 2 - c.Picture2.Left() - HalfMarker);
    c.Image1.SetTop(c.Picture1.Height() / 2 - c.Picture2.Top() - HalfMarker);
}

void OptionClick(FormControls& c, int index)
{
    // Option1 to Option4 are the frame sizes the scene knows, in that order.
    const FrameSize& size = FrameSizes[index];
    auto options = c.Options();
    // Exactly one of the four options ends up set, the clicked one; index goes straight into
    // FrameSizes, so it must be 0 to 3.
    for (int i = 0; i < 4; ++i)
        options[static_cast<std::size_t>(i)]->SetValue(i == index);
    c.Picture1.SetWidth(size.Width * TwipsPerPixel);
    c.Picture1.SetHeight(size.Height * TwipsPerPixel);
    RecentreMarker(c);
}

// Computed in 32-bit reals, as the holder keeps its place.
void HScroll1Change(FormControls& c)
{
    const float value = static_cast<float>(c.HScroll1.Value());
    // Value 0 puts the holder's corner at the frame's; value 50 of Max 100 on a 3000-wide holder
    // gives Left -1500.
    c.Picture2.SetLeft(-value * c.Picture2.Width() / static_cast<float>(c.HScroll1.Max()));
    RecentreMarker(c);
}

void VScroll1Change(FormControls& c)
{
    const float value = static_cast<float>(c.VScroll1.Value());
    c.Picture2.SetTop(-value * c.Picture2.Height() / static_cast<float>(c.VScroll1.Max()));
    RecentreMarker(c);
}

void Picture2MouseDown(FormControls& c)
{
    c.Picture2.SetDragState(PictureBox::Drag::Begun);
}

void Picture2DragOver(FormControls& c, DragAnchor& anchor, double x, double y)
{
    // Only the first DragOver after a press takes the anchor; later ones return because the state
    // is then Anchored.
    if (c.Picture2.DragState() != PictureBox::Drag::Begun)
        return;
    anchor.PointerX = x;
    anchor.PointerY = y;
    anchor.HolderLeft = c.Picture2.Left();
    anchor.HolderTop = c.Picture2.Top();
    c.Picture2.SetDragState(PictureBox::Drag::Anchored);
}

void Picture2MouseUp(FormControls& c, const DragAnchor& anchor, double x, double y)
{
    // A press released without moving took no anchor: nothing to move by.
    const bool anchored = c.Picture2.DragState() == PictureBox::Drag::Anchored;
    c.Picture2.SetDragState(PictureBox::Drag::None);
    if (!anchored)
        return;
    // Example: anchored Left -500 and pointer 200, released at 350, gives Left -350.
    c.Picture2.SetLeft(anchor.HolderLeft + x - anchor.PointerX);
    c.Picture2.SetTop(anchor.HolderTop + y - anchor.PointerY);
    c.HScroll1.SetValue(ScrollValueFor(c.HScroll1, c.Picture2.Left(), c.Picture2.Width()));
    c.VScroll1.SetValue(ScrollValueFor(c.VScroll1, c.Picture2.Top(), c.Picture2.Height()));
    RecentreMarker(c);
}

} // namespace lumivex
