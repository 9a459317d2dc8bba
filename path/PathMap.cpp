/*
 * Builds the map of a pan in holder pixels. MapOfPath reads each line as playback does and turns
 * each kept node's view into a rectangle with ViewRect. OutsideParts cuts that rectangle against
 * the picture. Legs join the rectangle centres of nodes on neighbouring lines. LineAt then works
 * on the finished map to pick the node under a click.
 */
#include "path/PathMap.h"

#include "base/Failure.h"
#include "base/Units.h"
#include "path/NodeLine.h"
#include "path/NumericText.h"

#include <algorithm>
#include <tuple>

namespace lumivex {

MapRect ViewRect(const View& view, MapSize frame)
{
    // The centre is in twips, half the frame's pixel size times TwipsPerPixel. This keeps it in
    // the same units as the view's place.
    const FrameCentre centre {frame.Width * TwipsPerPixel / 2, frame.Height * TwipsPerPixel / 2};
    const double left = -ZoomedCorner(view.X, view.Zoom, centre.X) / view.Zoom;
    const double top = -ZoomedCorner(view.Y, view.Zoom, centre.Y) / view.Zoom;
    // Left and top are still in twips, so PixelsOf converts them. The size is already in pixels
    // divided by the zoom: a frame 400 pixels wide at zoom 2 covers 200 holder pixels.
    return {PixelsOf(left), PixelsOf(top), frame.Width / view.Zoom, frame.Height / view.Zoom};
}

std::vector<MapRect> OutsideParts(const MapRect& view, MapSize picture)
{
    std::vector<MapRect> parts;
    const auto add = [&](double left, double top, double right, double bottom) {
        // Empty or inverted parts are dropped, so a view inside the picture yields none.
        if (right > left && bottom > top)
            parts.push_back({left, top, right - left, bottom - top});
    };
    // The picture's top and bottom edges are clamped into the view's span. With a view from -50 to
    // 150 and a picture 100 high, the bands are -50..0 and 100..150, and the sides span 0..100.
    const double top = std::clamp(0.0, view.Top, view.Bottom());
    const double bottom = std::clamp(picture.Height, view.Top, view.Bottom());
    add(view.Left, view.Top, view.Right(), top);
    add(view.Left, bottom, view.Right(), view.Bottom());
    add(view.Left, top, std::min(0.0, view.Right()), bottom);
    add(std::max(picture.Width, view.Left), top, view.Right(), bottom);
    return parts;
}

PathMap MapOfPath(const LineSource& lines, MapSize frame, MapSize picture)
{
    PathMap map;
    map.Picture = picture;
    map.Frame = frame;
    std::int16_t count = 0;
    try {
        count = NodeCount(lines);
    } catch (const Failure&) {
        // A list NodeCount refuses keeps only the sizes and no nodes.
        return map;
    }
    for (std::int16_t i = 0; i < count; ++i) {
        const std::string line = lines.Line(i);
        const NodeReading node = ReadNode(line);
        if (!IsPosition(node.Place.X) || !IsPosition(node.Place.Y) || node.UnusableZoom)
            continue;
        MapNode mapped;
        mapped.Line = i;
        mapped.Place = node.Place;
        mapped.Rect = ViewRect(mapped.Place, frame);
        mapped.Outside = OutsideParts(mapped.Rect, picture);
        mapped.WithoutNumber = FieldsWithoutNumber(line);
        // A leg needs the last kept node to sit on the line just before. A skipped line therefore
        // drops both legs that touch it.
        if (!map.Nodes.empty() && map.Nodes.back().Line == i - 1) {
            const MapRect& from = map.Nodes.back().Rect;
            const MapRect& to = mapped.Rect;
            map.Legs.push_back({i - 1, {from.Left + from.Width / 2, from.Top + from.Height / 2},
                {to.Left + to.Width / 2, to.Top + to.Height / 2}});
        }
        map.Nodes.push_back(std::move(mapped));
    }
    return map;
}

std::optional<int> LineAt(const PathMap& map, double x, double y)
{
    std::optional<int> picked;
    std::tuple<double, double, int> best {};
    for (const MapNode& node : map.Nodes) {
        const MapRect& r = node.Rect;
        if (!r.Holds(x, y))
            continue;
        const double dx = x - (r.Left + r.Width / 2);
        const double dy = y - (r.Top + r.Height / 2);
        // Smaller is better in each place of the key; the later line wins a tie.
        const std::tuple<double, double, int> key {r.Width * r.Height, dx * dx + dy * dy, -node.Line};
        // Tuples compare field by field: area first, then the squared distance to the centre, then
        // the negated line. The zeroed best is never compared before the first pick.
        if (!picked || key < best) {
            picked = node.Line;
            best = key;
        }
    }
    return picked;
}

} // namespace lumivex
