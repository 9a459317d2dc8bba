#pragma once

// The frame, the picture holder inside it and the centre marker: frame sizes,
// panning with the scroll bars and dragging the picture.

namespace lumivex {

struct FormControls;

struct FramePreset {
    const char* Caption;
    double Width; // twips
    double Height; // twips
};

// Option1 to Option4, in that order, then the upright and square frames
// that only the frame-size list (FrameBox) offers.
inline constexpr int FramePresetCount = 7;
inline constexpr FramePreset FramePresets[FramePresetCount] = {
    {"320X240", 4800, 3600},
    {"400X300", 6000, 4500},
    {"576X324", 8640, 4860},
    {"576X432", 8640, 6480},
    {"243X432", 3645, 6480},
    {"432X432", 6480, 6480},
    {"344X430", 5160, 6450},
};

class ScrollBar;

// The scroll value that stands for a holder offset: its magnitude as a
// fraction of the holder's size, kept inside the bar's range so that a drop
// far beyond the frame still leaves bar and holder consistent.
int ScrollValueFor(const ScrollBar& bar, float offset, float size);

// Keeps the marker's centre on the frame's centre.
void RecentreMarker(FormControls& c);

// A click of OptionN (index 0 to 3) or a pick in FrameBox (index 0 to 6):
// the frame takes that size; the option buttons and the list show it.
void OptionClick(FormControls& c, int index);

void HScroll1Change(FormControls& c);
void VScroll1Change(FormControls& c);

// What the drag gesture keeps between its events: where the holder stood and
// where the pointer was (in the holder's own twips) when the drag took its
// anchor. It is the gesture's own: playback under way keeps its segment.
struct DragAnchor {
    double HolderLeft = 0;
    double HolderTop = 0;
    double PointerX = 0;
    double PointerY = 0;
};

// The drag gesture; x and y are the pointer in the holder's own twips. The
// release puts the holder at its anchored place moved by the pointer's travel.
void Picture2MouseDown(FormControls& c);
void Picture2DragOver(FormControls& c, DragAnchor& anchor, double x, double y);
void Picture2MouseUp(FormControls& c, const DragAnchor& anchor, double x, double y);

} // namespace lumivex
