#pragma once

// The one vocabulary of the pan's place: a view is a place P, the holder's
// corner at zoom 1 in twips (what the scroll bars show), and a zoom Z about
// the frame's centre C. The holder is drawn with its corner at C + Z (P - C)
// and Z times its size (path/ZoomPath.h), so the drawn rectangle is derived
// and never kept. The stepper, the timeline's ticks, a frame's scene and a
// proposal's views all speak it.

namespace lumivex {

struct View {
    double X = 0;
    double Y = 0;
    double Zoom = 1;
    bool operator==(const View&) const = default;
};

} // namespace lumivex
