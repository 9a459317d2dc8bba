/*
 * Gives the view at any t of a zooming segment and the segment's length in frame pixels. The zoom
 * grows by a fixed ratio per unit of t using the stored log ratio. The corner, taken at each end's
 * own zoom, moves by the share CornerShare gives and is then turned back into a place at the
 * current zoom. Both ends return the end views exactly.
 */
#include "path/ZoomPath.h"

#include "base/Units.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

ZoomSegment::ZoomSegment(View from, View to, FrameCentre centre)
    : from_(from)
    , to_(to)
    , centre_(centre)
    , logRatio_(std::log(to.Zoom / from.Zoom))
{
}

double ZoomSegment::ZoomAt(double t) const
{
    if (t <= 0)
        return from_.Zoom;
    if (t >= 1)
        return to_.Zoom;
    return from_.Zoom * std::exp(t * logRatio_);
}

double ZoomSegment::CornerShare(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    if (logRatio_ == 0)
        return t;
    // For Z0 1, Z1 4 and t 0.5: l is ln 4, expm1(0.5 l) is 1 and expm1(l) is 3, so the share is
    // 1/3, which matches (2 - 1) / (4 - 1).
    return std::expm1(t * logRatio_) / std::expm1(logRatio_);
}

View ZoomSegment::ViewAt(double t) const
{
    if (t <= 0)
        return from_;
    if (t >= 1)
        return to_;
    const double zoom = ZoomAt(t);
    const double share = CornerShare(t);
    const auto along = [&](double from, double to, double centre) {
        const double a0 = ZoomedCorner(from, from_.Zoom, centre);
        const double a1 = ZoomedCorner(to, to_.Zoom, centre);
        // The ends' corners are mixed, not their places; mixing places would not keep the picture
        // point under the marker on a straight line.
        return PlaceOfCorner(a0 + (a1 - a0) * share, zoom, centre);
    };
    return {along(from_.X, to_.X, centre_.X), along(from_.Y, to_.Y, centre_.Y), zoom};
}

double ZoomSegment::LengthInPixels(double frameWidth, double frameHeight) const
{
    // The logarithmic mean of the zooms: Z0 expm1(l) / l, Z0 when l is 0.
    const double mean = logRatio_ == 0 ? from_.Zoom : from_.Zoom * std::expm1(logRatio_) / logRatio_;
    const double dx = (to_.X - from_.X) / TwipsPerPixel;
    const double dy = (to_.Y - from_.Y) / TwipsPerPixel;
    const double pan = from_.Zoom * to_.Zoom / mean;
    // The second term is the zoom's own motion across the frame and is 0 when both zooms are
    // equal.
    return std::sqrt(pan * pan * (dx * dx + dy * dy)
        + logRatio_ * logRatio_ * (frameWidth * frameWidth + frameHeight * frameHeight) / 12);
}

} // namespace lumivex
