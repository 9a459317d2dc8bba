#pragma once

// The pan drawn over its picture: each node's view as the rectangle of the
// holder that the frame shows there, the parts of it that fall outside the
// picture, and the path of the frame's centre. All in holder pixels (the
// holder's copy of the picture, unzoomed), so that a map of any size scales
// one set of numbers. No display: a test checks it without a widget.

#include "path/LineSource.h"
#include "path/PanFault.h"
#include "path/ZoomPath.h"

#include <optional>
#include <vector>

namespace lumivex {

struct MapRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    bool Holds(double x, double y) const { return x >= Left && x <= Right() && y >= Top && y <= Bottom(); }
    bool operator==(const MapRect&) const = default;
};

struct MapPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const MapPoint&) const = default;
};

// Sizes in pixels.
struct MapSize {
    double Width = 0;
    double Height = 0;
};

// The holder region the frame shows for a view (place in twips, zoom): the
// holder's corner is drawn at C + Z (P - C), so the frame's corner lies at
// -(C + Z (P - C)) / Z on the holder, and the frame's W x H pixels cover
// W/Z x H/Z of it. Its centre is C - P whatever the zoom.
MapRect ViewRect(const View& view, MapSize frame);

// The parts of `view` outside the picture (0, 0, picture): bands above and
// below the full width of the view, then the sides between them; none when
// the view lies within the picture.
std::vector<MapRect> OutsideParts(const MapRect& view, MapSize picture);

struct MapNode {
    int Line = 0; // from 0, as playback counts the list's lines
    View Place;
    MapRect Rect;
    std::vector<MapRect> Outside;
    // The fields that hold no number and read as 0 (FieldsWithoutNumber):
    // the map marks the node, so that a slip of the keyboard is seen.
    std::vector<PanFault::Field> WithoutNumber;
};

// A leg of the centre's path, between two nodes on neighbouring lines: the
// picture point under the frame's centre moves on a straight line between
// the two views' centres, zooming or not (path/ZoomPath.h).
struct MapLeg {
    int FromLine = 0;
    MapPoint From;
    MapPoint To;
};

struct PathMap {
    MapSize Picture; // the holder, in holder pixels
    MapSize Frame;
    std::vector<MapNode> Nodes; // in line order
    std::vector<MapLeg> Legs;
};

// The map of a node list as playback reads it (ReadNode, NodeCount). A line
// whose place or zoom cannot be a node's is left out, and so are the legs to
// and from it; a list with too many lines maps no node. Never fails.
PathMap MapOfPath(const LineSource& lines, MapSize frame, MapSize picture);

// The node's line a click at (x, y), in holder pixels, picks: of the views
// holding the point, the smallest (a view zoomed into another stays
// reachable); among views of one size, the one whose centre is nearest;
// a tie goes to the later line. None when no view holds it.
std::optional<int> LineAt(const PathMap& map, double x, double y);

} // namespace lumivex
