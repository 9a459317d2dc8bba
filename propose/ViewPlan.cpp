#include "propose/ViewPlan.h"

#include "base/Units.h"
#include "path/NodeLimits.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace lumivex {

namespace {

// A view's zoom is written with six decimals, rounded up: the view it gives
// is a hair smaller, never larger, than the one planned.
double WrittenZoom(double zoom)
{
    return std::ceil(zoom * 1e6) / 1e6;
}

// Kept this far (holder pixels) inside the picture, so that the twips a
// node line writes cannot carry a view over the edge.
constexpr double EdgeMargin = 0.001;

// A zoom rounded down to the six decimals a node line writes: the view it
// gives is a hair larger, never smaller, than the one asked for.
double WrittenZoomDown(double zoom)
{
    return std::floor(zoom * 1e6) / 1e6;
}

// One place to visit: a face group or a subject.
struct Stop {
    Box Area;
    Box Head; // faces only: the group's heads, kept whole in its view
    double EyesY = 0; // faces only: the mean eye line of the group
    int Faces = 0; // 0 for a subject
    double Weight = 0; // a group's faces and size, a subject's strength: the largest is visited last
    PlannedView View;
    MapPoint Centre; // the picture point at the centre of its view
};

double Gap(const Box& a, const Box& b)
{
    const double x = std::max({0.0, a.Left - b.Right(), b.Left - a.Right()});
    const double y = std::max({0.0, a.Top - b.Bottom(), b.Top - a.Bottom()});
    return std::max(x, y);
}

std::vector<std::vector<std::size_t>> FaceGroups(const std::vector<Box>& faces)
{
    std::vector<std::size_t> root(faces.size());
    std::iota(root.begin(), root.end(), std::size_t {0});
    const auto find = [&](std::size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j)
            if (Gap(faces[i], faces[j]) <= PlanRules::GroupGap * std::max(faces[i].Width, faces[j].Width)) {
                const std::size_t a = find(i);
                const std::size_t b = find(j);
                root[std::max(a, b)] = std::min(a, b);
            }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> slot(faces.size(), faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::size_t r = find(i);
        if (slot[r] == faces.size()) {
            slot[r] = groups.size();
            groups.emplace_back();
        }
        groups[slot[r]].push_back(i);
    }
    return groups;
}

double ClampedZoom(double zoom, const ZoomRange& range)
{
    return std::clamp(WrittenZoom(zoom), range.From, range.To);
}

// The zoom at which `area` fills `share` of the frame's height, and at most
// GroupWidthShare of its width.
double FillingZoom(const Box& area, double share, const PlanArea& plan)
{
    const double height = std::max(area.Height / share, area.Width / PlanRules::GroupWidthShare
        * plan.FrameHeight / plan.FrameWidth);
    return height > 0 ? plan.FrameHeight / height : NodeLimits::MaxZoom;
}

// The stop's view: its centre kept inside the picture, and what it frames.
void Aim(Stop& stop, MapPoint centre, double zoom, const PlanArea& area)
{
    stop.Centre = ClampInside(centre, zoom, area);
    stop.View = {ViewCentredOn(stop.Centre, zoom, area), stop.Area};
}

// The largest zoom at which a view holds `box` whole.
double HoldingZoom(const Box& box, const PlanArea& area)
{
    if (!(box.Width > 0 && box.Height > 0))
        return NodeLimits::MaxZoom;
    return std::min(area.FrameWidth / box.Width, area.FrameHeight / box.Height);
}

// Whether some view within the range holds the box whole.
bool Holdable(const Box& box, const PlanArea& area, const ZoomRange& range)
{
    return HoldingZoom(box, area) >= range.From;
}

void FrameGroup(Stop& group, const PlanArea& area, const ZoomRange& range)
{
    // A third of the height, unless the heads then do not fit: at the
    // largest zoom that holds them whole.
    double zoom = ClampedZoom(FillingZoom(group.Area, PlanRules::GroupShare, area), range);
    zoom = std::max(range.From, std::min(zoom, WrittenZoomDown(HoldingZoom(group.Head, area))));
    const double width = area.FrameWidth / zoom;
    const double height = area.FrameHeight / zoom;
    // The eyes on the upper third line, the group's bottom kept in view, as
    // far as every head stays whole.
    const double y = std::max(group.EyesY + height / 6, group.Area.Bottom() - height / 2);
    const auto within = [](double at, double low, double high) { return low <= high ? std::clamp(at, low, high) : (low + high) / 2; };
    const MapPoint centre {within(group.Area.CentreX(), group.Head.Right() - width / 2, group.Head.Left + width / 2),
        within(y, group.Head.Bottom() - height / 2, group.Head.Top + height / 2)};
    Aim(group, centre, zoom, area);
}

// The subject's centre on the third lines on its own side of the picture,
// as far as the subject then stays whole in the view.
void FrameSubject(Stop& subject, const PlanArea& area, const ZoomRange& range)
{
    const double zoom = ClampedZoom(FillingZoom(subject.Area, PlanRules::SubjectShare, area), range);
    const double width = area.FrameWidth / zoom;
    const double height = area.FrameHeight / zoom;
    const double shiftX = std::max(0.0, std::min(width / 6, (width - subject.Area.Width) / 2));
    const double shiftY = std::max(0.0, std::min(height / 6, (height - subject.Area.Height) / 2));
    const double x = subject.Area.CentreX();
    const double y = subject.Area.CentreY();
    const MapPoint centre {x < area.PictureWidth / 2 ? x + shiftX : x - shiftX,
        y < area.PictureHeight / 2 ? y + shiftY : y - shiftY};
    Aim(subject, centre, zoom, area);
}

// Whether two boxes share any area.
bool Overlaps(const Box& a, const Box& b)
{
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

Stop FaceStop(const std::vector<Box>& faces, const std::vector<std::size_t>& members, const PlanArea& area)
{
    Stop stop;
    stop.Area = faces[members.front()];
    stop.Head = HeadOf(faces[members.front()], area);
    double eyes = 0;
    for (const std::size_t i : members) {
        stop.Area = Union(stop.Area, faces[i]);
        stop.Head = Union(stop.Head, HeadOf(faces[i], area));
        eyes += faces[i].Top + PlanRules::EyesDown * faces[i].Height;
    }
    stop.EyesY = eyes / static_cast<double>(members.size());
    stop.Faces = static_cast<int>(members.size());
    // More faces first, then the larger group.
    stop.Weight = stop.Faces * 1e12 + stop.Area.Width * stop.Area.Height;
    return stop;
}

// Heaviest first; of equally heavy ones the rightmost (then lowest) first,
// so that it is visited last: a fixed order whatever order the sightings
// came in.
void ByWeight(std::vector<Stop>& stops)
{
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return std::tuple(-a.Weight, -a.Area.Left, -a.Area.Top, a.Area.Width, a.Area.Height)
            < std::tuple(-b.Weight, -b.Area.Left, -b.Area.Top, b.Area.Width, b.Area.Height);
    });
}

std::vector<Stop> StopsOf(Sightings found, const PlanArea& area, const ZoomRange& range, double durationMs)
{
    // In a fixed order whatever order they were found in, so that every sum
    // is taken in the same order.
    std::sort(found.Faces.begin(), found.Faces.end(), [](const Box& a, const Box& b) {
        return std::tuple(a.Left, a.Top, a.Width, a.Height) < std::tuple(b.Left, b.Top, b.Width, b.Height);
    });
    std::vector<Stop> stops;
    for (const auto& members : FaceGroups(found.Faces)) {
        Stop group = FaceStop(found.Faces, members, area);
        if (members.size() > 1 && !Holdable(group.Head, area, range)) {
            // No view holds the group's heads whole: each face on its own.
            for (const std::size_t i : members)
                stops.push_back(FaceStop(found.Faces, {i}, area));
        } else {
            stops.push_back(group);
        }
    }
    ByWeight(stops);
    if (stops.size() > static_cast<std::size_t>(PlanRules::MaxStops))
        stops.resize(PlanRules::MaxStops);

    // Subjects: without faces, each; with them, those away from every head,
    // the strongest first, as many as the pan leaves time for.
    const auto visits = static_cast<std::size_t>(std::max(0.0, std::floor(durationMs / PlanRules::VisitMs) - 1));
    const std::size_t room = stops.empty()
        ? static_cast<std::size_t>(PlanRules::MaxStops)
        : std::min<std::size_t>(PlanRules::MaxStops, std::max(visits, stops.size())) - stops.size();
    std::vector<Stop> subjects;
    for (const Subject& subject : found.Subjects) {
        if (!(subject.Area.Width > 0 && subject.Area.Height > 0))
            continue;
        if (std::any_of(stops.begin(), stops.end(), [&](const Stop& face) { return Overlaps(face.Head, subject.Area); }))
            continue;
        Stop stop;
        stop.Area = subject.Area;
        stop.Weight = subject.Strength;
        subjects.push_back(stop);
    }
    ByWeight(subjects);
    if (subjects.size() > room)
        subjects.resize(room);
    // Face groups stay the heaviest: the largest group is visited last.
    stops.insert(stops.end(), subjects.begin(), subjects.end());
    return stops;
}

double Distance(const MapPoint& a, const MapPoint& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The stops between the wide view and the last one, in the order of the
// shortest travel; of orders equally short, the one that goes left to right.
std::vector<Stop> ShortestOrder(std::vector<Stop> middle, const MapPoint& from, const MapPoint& to)
{
    std::sort(middle.begin(), middle.end(), [](const Stop& a, const Stop& b) {
        return std::tuple(a.Centre.X, a.Centre.Y) < std::tuple(b.Centre.X, b.Centre.Y);
    });
    std::vector<std::size_t> order(middle.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::vector<std::size_t> best = order;
    double bestLength = -1;
    do {
        double length = 0;
        const MapPoint* at = &from;
        for (const std::size_t i : order) {
            length += Distance(*at, middle[i].Centre);
            at = &middle[i].Centre;
        }
        length += Distance(*at, to);
        // Lexicographic order of the permutations is left to right first:
        // only a clearly shorter order replaces an earlier one.
        if (bestLength < 0 || length < bestLength - 1e-6 * std::max(1.0, bestLength)) {
            bestLength = length;
            best = order;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    std::vector<Stop> ordered;
    for (const std::size_t i : best)
        ordered.push_back(middle[i]);
    return ordered;
}

ViewPlan SlowZoom(const PlanArea& area, const ZoomRange& range, SlowZoomReason why)
{
    const MapPoint middle {area.PictureWidth / 2, area.PictureHeight / 2};
    double wide = range.From;
    double close = std::min({range.From * PlanRules::FallbackZoomRatio,
        std::max(range.To, range.From * PlanRules::FallbackLeastRatio), NodeLimits::MaxZoom});
    if (close < wide * PlanRules::FallbackLeastRatio)
        wide = close / PlanRules::FallbackZoomRatio; // at the largest zoom: come from further out
    wide = WrittenZoom(wide);
    close = WrittenZoom(close);
    const auto view = [&](double zoom) {
        return PlannedView {ViewCentredOn(ClampInside(middle, zoom, area), zoom, area), {}};
    };
    ViewPlan plan;
    plan.Views = {view(wide), view(close)};
    plan.Fallback = true;
    plan.Why = why;
    return plan;
}

} // namespace

Box Union(const Box& a, const Box& b)
{
    const double left = std::min(a.Left, b.Left);
    const double top = std::min(a.Top, b.Top);
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

ZoomRange ZoomRangeOf(const PlanArea& area)
{
    const double cover = area.PictureWidth > 0 && area.PictureHeight > 0
        ? std::max(area.FrameWidth / area.PictureWidth, area.FrameHeight / area.PictureHeight)
        : NodeLimits::MaxZoom;
    const double scale = area.FileScale > 0 ? area.FileScale : 1.0;
    // The 1080p video shows a frame pixel as this many video pixels.
    const double video = PlanRules::QualityVideoShortSide / std::min(area.FrameWidth, area.FrameHeight);
    const double sharp = PlanRules::MaxFileMagnification / (video * scale);
    ZoomRange range;
    range.Covers = cover <= NodeLimits::MaxZoom;
    range.From = WrittenZoom(std::clamp(cover, NodeLimits::MinZoom, NodeLimits::MaxZoom));
    // Written with six decimals too, rounded down: never beyond the limit.
    range.To = std::clamp(std::max(std::floor(sharp * 1e6) / 1e6, range.From), range.From, NodeLimits::MaxZoom);
    return range;
}

std::vector<Box> GroupFaces(const std::vector<Box>& faces)
{
    std::vector<Box> boxes;
    for (const auto& members : FaceGroups(faces)) {
        Box box = faces[members.front()];
        for (const std::size_t i : members)
            box = Union(box, faces[i]);
        boxes.push_back(box);
    }
    return boxes;
}

View ViewCentredOn(MapPoint centre, double zoom, const PlanArea& area)
{
    return {(area.FrameWidth / 2 - centre.X) * TwipsPerPixel, (area.FrameHeight / 2 - centre.Y) * TwipsPerPixel, zoom};
}

MapPoint CentreOf(const View& view, const PlanArea& area)
{
    return {area.FrameWidth / 2 - view.X / TwipsPerPixel, area.FrameHeight / 2 - view.Y / TwipsPerPixel};
}

MapPoint ClampInside(MapPoint centre, double zoom, const PlanArea& area)
{
    const auto clampAxis = [](double at, double shown, double picture) {
        const double half = shown / 2 + EdgeMargin;
        return picture <= 2 * half ? picture / 2 : std::clamp(at, half, picture - half);
    };
    return {clampAxis(centre.X, area.FrameWidth / zoom, area.PictureWidth),
        clampAxis(centre.Y, area.FrameHeight / zoom, area.PictureHeight)};
}

Box HeadOf(const Box& face, const PlanArea& area)
{
    const double left = std::max(0.0, face.Left - PlanRules::HairBeside * face.Width);
    const double top = std::max(0.0, face.Top - PlanRules::HairAbove * face.Height);
    const double right = std::min(area.PictureWidth, face.Right() + PlanRules::HairBeside * face.Width);
    const double bottom = std::min(area.PictureHeight, face.Bottom() + PlanRules::ChinBelow * face.Height);
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

ViewPlan PlanViews(const Sightings& found, const PlanArea& area, double durationMs)
{
    const ZoomRange range = ZoomRangeOf(area);
    std::vector<Stop> stops = StopsOf(found, area, range, durationMs);
    if (stops.empty())
        return SlowZoom(area, range, SlowZoomReason::NothingFound);
    for (Stop& stop : stops) {
        if (stop.Faces > 0)
            FrameGroup(stop, area, range);
        else
            FrameSubject(stop, area, range);
    }

    // The wide view looks at the part of the picture where the stops are.
    Stop wide;
    MapPoint mean;
    for (const Stop& stop : stops) {
        mean.X += stop.Centre.X / static_cast<double>(stops.size());
        mean.Y += stop.Centre.Y / static_cast<double>(stops.size());
    }
    Aim(wide, mean, range.From, area);

    const Stop last = stops.front();
    std::vector<Stop> visits {wide};
    for (const Stop& stop : ShortestOrder({stops.begin() + 1, stops.end()}, wide.Centre, last.Centre))
        visits.push_back(stop);
    visits.push_back(last);
    // Two equal views in a row would end the pan there: one is enough. A
    // picture whose only view is the wide one gets the slow zoom instead.
    const auto same = [](const Stop& a, const Stop& b) {
        return std::fabs(a.Centre.X - b.Centre.X) < 0.01 && std::fabs(a.Centre.Y - b.Centre.Y) < 0.01
            && std::fabs(a.View.Shown.Zoom - b.View.Shown.Zoom) < 1e-6;
    };
    visits.erase(std::unique(visits.begin(), visits.end(), same), visits.end());
    if (visits.size() < 2)
        return SlowZoom(area, range, SlowZoomReason::NothingCloser);
    ViewPlan plan;
    for (const Stop& visit : visits) {
        plan.Views.push_back(visit.View);
        if (&visit != &visits.front()) {
            plan.FaceGroups += visit.Faces > 0 ? 1 : 0;
            plan.Subjects += visit.Faces > 0 ? 0 : 1;
        }
    }
    return plan;
}

} // namespace lumivex
