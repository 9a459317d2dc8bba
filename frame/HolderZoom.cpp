#include "frame/HolderZoom.h"

#include "controls/FormControls.h"
#include "frame/Frame.h"
#include "path/NodeLimits.h"
#include "path/ZoomPath.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

FrameCentre CentreOf(const FormControls& c)
{
    return {c.Picture1.Width() / 2.0, c.Picture1.Height() / 2.0};
}

// The picture point at frame coordinate v, along one axis, at zoom 1 from
// the holder's corner; at zoom 1 exactly what the drag has always taken.
double PicturePoint(double v, double place, double zoom, double centre)
{
    if (zoom == 1)
        return v - place;
    return (v - ZoomedCorner(place, zoom, centre)) / zoom;
}

} // namespace

DrawnRect DrawnHolder(const FormControls& c)
{
    const PictureBox& h = c.Picture2;
    const double zoom = h.Zoom();
    if (zoom == 1)
        return {h.Left(), h.Top(), h.Width(), h.Height()};
    const FrameCentre centre = CentreOf(c);
    return {ZoomedCorner(h.Left(), zoom, centre.X), ZoomedCorner(h.Top(), zoom, centre.Y), zoom * h.Width(),
        zoom * h.Height()};
}

double HolderPointX(const FormControls& c, double x)
{
    return PicturePoint(x, c.Picture2.Left(), c.Picture2.Zoom(), CentreOf(c).X);
}

double HolderPointY(const FormControls& c, double y)
{
    return PicturePoint(y, c.Picture2.Top(), c.Picture2.Zoom(), CentreOf(c).Y);
}

void ZoomAbout(FormControls& c, double zoom, double x, double y)
{
    if (!std::isfinite(zoom) || !std::isfinite(x) || !std::isfinite(y))
        return;
    const double to = std::clamp(zoom, NodeLimits::MinZoom, NodeLimits::MaxZoom);
    PictureBox& h = c.Picture2;
    if (to == h.Zoom())
        return;
    // The picture point at (x, y) lies there at the new zoom too.
    const FrameCentre centre = CentreOf(c);
    const double u = HolderPointX(c, x);
    const double v = HolderPointY(c, y);
    const double left = PlaceOfCorner(x - to * u, to, centre.X);
    const double top = PlaceOfCorner(y - to * v, to, centre.Y);
    h.SetLeft(left);
    h.SetTop(top);
    h.SetZoom(to);
    c.HScroll1.ShowValue(ScrollValueFor(c.HScroll1, h.Left(), h.Width()));
    c.VScroll1.ShowValue(ScrollValueFor(c.VScroll1, h.Top(), h.Height()));
    RecentreMarker(c);
}

void WheelZoom(FormControls& c, double x, double y, double notches)
{
    if (!std::isfinite(notches) || notches == 0)
        return;
    ZoomAbout(c, c.Picture2.Zoom() * std::exp2(notches / 4), x, y);
}

int ZoomPercent(const FormControls& c)
{
    return std::clamp(static_cast<int>(std::lround(c.Picture2.Zoom() * 100)), c.ZoomBox.Min(), c.ZoomBox.Max());
}

void ZoomBoxChange(FormControls& c, int percent)
{
    // A value the box shows already leaves the zoom as it is: 119 % stands
    // for the wheel's 2^(1/4) too.
    if (percent == ZoomPercent(c))
        return;
    c.Picture2.SetZoom(std::clamp(percent / 100.0, NodeLimits::MinZoom, NodeLimits::MaxZoom));
}

} // namespace lumivex
