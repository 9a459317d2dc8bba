#pragma once

#include "base/FrameSizes.h"
#include "encode/OutputFormat.h"

#include <QSize>

#include <optional>
#include <vector>

namespace lumivex {

// A video may be any size with the frame's shape, this many pixels wide.
inline constexpr int MinVideoWidth = 16;
inline constexpr int MaxVideoWidth = 7680;

// The sizes the export offers for a frame of `frame` pixels: the frame's own
// first, then the common sizes of its shape: 720p, 1080p and 2160p for 16:9
// and 4:3; 1080 and 2160 pixels wide for 9:16, 1:1 and 4:5.
std::vector<QSize> OfferedVideoSizes(QSize frame);

// What keeps a size from being a video of the frame.
enum class VideoSizeFault {
    None,
    Width, // narrower than MinVideoWidth or wider than MaxVideoWidth
    Shape, // the height is not the width x the frame's height / width, to the pixel
    OddSide, // an encoded video (IsEncodedVideo: 4:2:0 or 4:2:2) needs even sides
};
VideoSizeFault CheckVideoSize(QSize frame, QSize size, OutputFormat format);

// A size asked of a frame, evaluated once for every caller: the fault, and
// the sizes a refusal suggests (as FFmpeg's scalers evaluate theirs).
struct VideoSizeCheck {
    VideoSizeFault Fault = VideoSizeFault::None;
    // Shape: the asked width with the frame's shape (even sides for an
    // encoded video where such a height is within a pixel).
    QSize Shaped;
    // Shape: the largest frame (index into FrameSizes) whose shape the asked
    // size has; OddSide: the even size nearest the asked one.
    std::optional<int> OtherFrame;
    QSize Even;
};
VideoSizeCheck EvaluateVideoSize(QSize frame, QSize size, OutputFormat format);

// The size nearest `size` in width that is a video of the frame in this
// format (for MP4: both sides even), for a message to suggest; empty when
// none is.
QSize NearestVideoSize(QSize frame, QSize size, OutputFormat format);

// The narrowest video of the frame in this format whose sides both have at
// least `side` pixels (for an encoder that takes no shorter side), or empty.
QSize SmallestVideoSize(QSize frame, int side, OutputFormat format);

// The largest of the frame sizes (index into FrameSizes) of which `size` is
// a video in this format, or none: what to suggest for a size that does not
// suit the frame chosen.
std::optional<int> FrameSizeWithShape(QSize size, OutputFormat format);

// The height that gives a video `width` pixels wide the frame's shape,
// rounded to the nearest pixel.
int HeightForWidth(QSize frame, int width);

} // namespace lumivex
