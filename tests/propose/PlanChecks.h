#pragma once

// Reading a proposed node list back as playback reads it: each node's view
// on the picture, its pause, and the checks the proposal tests share.

#include "path/LineSource.h"
#include "path/NodeLine.h"
#include "path/PathMap.h"
#include "propose/ViewPlan.h"

#include <string>
#include <vector>

namespace lumivex::test {

struct ShownView {
    MapRect Rect; // holder pixels
    std::vector<MapRect> Outside;
    double Zoom = 1;
    std::int32_t PauseMs = 0;
};

inline std::vector<ShownView> ShownViews(const std::string& text, const PlanArea& area)
{
    const FixedLines lines = FixedLines::FromText(text);
    const PathMap map = MapOfPath(lines, {area.FrameWidth, area.FrameHeight}, {area.PictureWidth, area.PictureHeight});
    std::vector<ShownView> views;
    for (const MapNode& node : map.Nodes) {
        const NodeReading reading = ReadNode(lines.Line(node.Line));
        views.push_back({node.Rect, node.Outside, node.Place.Zoom, reading.Pause.value_or(-1)});
    }
    return views;
}

// The largest distance by which any view leaves the picture, in holder pixels.
inline double LargestOutside(const std::vector<ShownView>& views)
{
    double largest = 0;
    for (const ShownView& view : views)
        for (const MapRect& part : view.Outside)
            largest = std::max({largest, std::min(part.Width, part.Height)});
    return largest;
}

// The smallest held view that holds the box whole (within `slack` holder
// pixels), or -1.
inline int HeldViewHolding(const std::vector<ShownView>& views, const Box& box, double slack = 0.5)
{
    int best = -1;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const MapRect& r = views[i].Rect;
        if (views[i].PauseMs > 0 && box.Left >= r.Left - slack && box.Top >= r.Top - slack
            && box.Right() <= r.Right() + slack && box.Bottom() <= r.Bottom() + slack
            && (best < 0 || r.Height < views[static_cast<std::size_t>(best)].Rect.Height))
            best = static_cast<int>(i);
    }
    return best;
}

} // namespace lumivex::test
