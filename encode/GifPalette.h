#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace lumivex {

// The colours of a GIF through FFmpeg's filters: one palette of 256 colours
// for the whole GIF, so that colours do not flicker between frames, chosen
// by palettegen from sample frames (every pixel of them counted); each frame
// is then mapped to it by paletteuse with error diffusion, which hides bands
// in smooth gradients better than an ordered pattern.
class GifPalette {
public:
    // Frames are RGB32 of `size`. Throws an export's Failure (FailureOf) naming `path`.
    GifPalette(const std::string& path, QSize size, const std::vector<QImage>& samples);
    ~GifPalette();
    GifPalette(const GifPalette&) = delete;
    GifPalette& operator=(const GifPalette&) = delete;

    // Gives mapped frames (PAL8, the palette in data[1]) to `out`, in order;
    // a frame may come out only after later ones went in, or at Finish.
    using Output = std::function<void(const AVFrame& mapped)>;
    void Map(const QImage& frame, const Output& out);
    void Finish(const Output& out);

private:
    void BuildMapping(AVFrame& palette);
    void Drain(const Output& out);
    [[noreturn]] void Fail(int error) const;

    std::string path_;
    QSize size_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* frames_ = nullptr;
    AVFilterContext* mapped_ = nullptr;
    AVFrame* out_ = nullptr;
    long long next_ = 0;
};

} // namespace lumivex
