#pragma once

// The holder's zoom in the window: the mouse wheel over the frame, the zoom
// box, and where the holder is drawn at its zoom. The holder's place
// (Picture2's Left and Top, what the scroll bars show) is where its corner
// lies at zoom 1; its zoom is Picture2's; the rectangle drawn follows from
// them and the frame's centre C: corner C + zoom (place - C), zoom times the
// size (path/ZoomPath.h). Places here are twips of the frame.

namespace lumivex {

struct FormControls;

// The zoom one notch of the mouse wheel multiplies by: 2^(1/4).
inline constexpr double WheelNotchZoom = 1.18920711500272106672;

struct DrawnRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// The holder as drawn at its zoom.
DrawnRect DrawnHolder(const FormControls& c);

// A point of the frame in the holder's own twips at zoom 1 (what the drag
// gesture takes): exactly x - Left and y - Top at zoom 1, else the picture
// point there.
double HolderPointX(const FormControls& c, double x);
double HolderPointY(const FormControls& c, double y);

// Zooms the holder to `zoom`, clamped to NodeLimits::MinZoom .. MaxZoom, so
// that the picture point at (x, y) stays there: the place moves and the
// scroll bars show the new place (without panning to their own grid).
void ZoomAbout(FormControls& c, double zoom, double x, double y);

// The mouse wheel over the frame at (x, y): `notches` (a wheel's notch is 1,
// a touchpad gives fractions) zoom by WheelNotchZoom each about the pointer.
void WheelZoom(FormControls& c, double x, double y, double notches);

// The zoom box: the zoom in percent, shown rounded to a whole percent, and
// a value typed or stepped into it, which zooms about the frame's centre
// (the place stays).
int ZoomPercent(const FormControls& c);
void ZoomBoxChange(FormControls& c, int percent);

} // namespace lumivex
