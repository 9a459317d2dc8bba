#pragma once

#include <string>
#include <vector>

namespace lumivex {

// The frame sizes the window offers, in pixels: the landscape four of the
// option buttons (Option1 to Option4), then the upright and square ones of
// the frame-size list beside them. Each fits inside the largest frame area.
// One table for the window's captions (controls/), the frame (frame/, scene/),
// the export's sizes (encode/, export/) and the command line (app/).
struct FrameSize {
    const char* Caption;
    int Width;
    int Height;
    const char* Shape; // width:height in lowest terms
};
inline constexpr int FrameSizeCount = 7;
inline constexpr int OptionFrameSizes = 4; // the first four, one option button each
inline constexpr FrameSize FrameSizes[FrameSizeCount] = {
    {"320X240", 320, 240, "4:3"},
    {"400X300", 400, 300, "4:3"},
    {"576X324", 576, 324, "16:9"},
    {"576X432", 576, 432, "4:3"},
    {"243X432", 243, 432, "9:16"},
    {"432X432", 432, 432, "1:1"},
    {"344X430", 344, 430, "4:5"},
};
inline constexpr int DefaultFrameSize = 3;

// The frame-size list's items: each size's caption and its shape
// ("576X324  16:9").
inline std::vector<std::string> FrameSizeListItems()
{
    std::vector<std::string> items;
    for (const FrameSize& size : FrameSizes)
        items.push_back(std::string(size.Caption) + "  " + size.Shape);
    return items;
}

} // namespace lumivex
