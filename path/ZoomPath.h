#pragma once

// The path of a segment that zooms. A node's view is its place P (the
// holder's corner at zoom 1, in twips) and its zoom Z: the picture is
// magnified Z times about the frame's centre C, where the marker is, so the
// holder's corner lies at C + Z (P - C) and its size is Z times its size at 1.
//
// Between two views the zoom changes by the same ratio per unit of time,
// Z(t) = Z0 (Z1 / Z0)^t for t from 0 to 1, and the holder's corner moves
// linearly in Z: then one point of the frame stays fixed through the
// segment, the picture point under the marker travels on a straight line,
// and the motion on screen is the same at every moment.

#include "path/View.h"

namespace lumivex {

// The frame's centre, in twips of the frame.
struct FrameCentre {
    double X = 0;
    double Y = 0;
};

// The holder's corner of a place at a zoom, and the place whose corner that is.
constexpr double ZoomedCorner(double place, double zoom, double centre)
{
    return centre + zoom * (place - centre);
}
constexpr double PlaceOfCorner(double corner, double zoom, double centre)
{
    return centre + (corner - centre) / zoom;
}

class ZoomSegment {
public:
    ZoomSegment(View from, View to, FrameCentre centre);

    const View& From() const { return from_; }
    const View& To() const { return to_; }

    // The zoom at t: Z0 (Z1 / Z0)^t, exactly Z0 and Z1 at the ends.
    double ZoomAt(double t) const;
    // How far the corner has gone at t, from 0 to 1: (Z(t) - Z0) / (Z1 - Z0),
    // worked out as expm1(t l) / expm1(l) with l = ln(Z1 / Z0) so that
    // nearly equal zooms stay exact; t itself when the zooms are equal.
    double CornerShare(double t) const;
    // The view at t (clamped to 0..1): exactly the ends' views at 0 and 1.
    View ViewAt(double t) const;

    // The segment's length in frame pixels for a frame of w x h pixels:
    // sqrt((Z0 Z1 / L)^2 |dP|^2 + l^2 (w^2 + h^2) / 12), with L the
    // logarithmic mean of the zooms (Z0 when equal) and |dP| in pixels. With
    // both zooms 1 it is the plain distance between the places.
    double LengthInPixels(double frameWidth, double frameHeight) const;

private:
    View from_;
    View to_;
    FrameCentre centre_;
    double logRatio_ = 0; // l = ln(Z1 / Z0)
};

} // namespace lumivex
