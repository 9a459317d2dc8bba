#pragma once

#include "encode/OutputFormat.h"

#include <QSize>

#include <vector>

namespace lumivex {

// A video may be any size with the frame's shape, this many pixels wide.
inline constexpr int MinVideoWidth = 16;
inline constexpr int MaxVideoWidth = 7680;

// The sizes the export offers for a frame of `frame` pixels: the frame's own
// first, then 720p, 1080p and 2160p with its shape (16:9 or 4:3).
std::vector<QSize> OfferedVideoSizes(QSize frame);

// What keeps a size from being a video of the frame.
enum class VideoSizeFault {
    None,
    Width, // narrower than MinVideoWidth or wider than MaxVideoWidth
    Shape, // the height is not the width x the frame's height / width, to the pixel
    OddSide, // MP4 (H.264 in 4:2:0) needs even sides
};
VideoSizeFault CheckVideoSize(QSize frame, QSize size, OutputFormat format);

// The size nearest `size` in width that is a video of the frame in this
// format (for MP4: both sides even), for a message to suggest; empty when
// none is.
QSize NearestVideoSize(QSize frame, QSize size, OutputFormat format);

// The height that gives a video `width` pixels wide the frame's shape,
// rounded to the nearest pixel.
int HeightForWidth(QSize frame, int width);

} // namespace lumivex
