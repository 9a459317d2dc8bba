#pragma once

// The frame, the picture holder inside it and the centre marker: frame sizes,
// panning with the scroll bars and dragging the picture.

namespace lumivex {

struct FormControls;

class ScrollBar;

// The scroll value that stands for a holder offset: its magnitude as a
// fraction of the holder's size, kept inside the bar's range so that a drop
// far beyond the frame still leaves bar and holder consistent.
int ScrollValueFor(const ScrollBar& bar, float offset, float size);

// Keeps the marker's centre on the frame's centre.
void RecentreMarker(FormControls& c);

// A click of OptionN (index 0 to 3): the frame takes that size.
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
