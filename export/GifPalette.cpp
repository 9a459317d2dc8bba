/*
 * Builds one 256-colour palette from sample frames by median cut, then maps frames onto it. The
 * constructor counts sample pixels into 5-bit-per-channel cells, splits boxes of cells, and takes
 * each box's weighted mean as a colour. Map dithers each pixel and asks Nearest, which caches the
 * closest entry per 6-bit-per-channel colour.
 */
#include "export/GifPalette.h"

#include <algorithm>
#include <limits>

namespace lumivex {

namespace {

// Colours are counted at 5 bits a channel: 32768 cells.
constexpr int CellBits = 5;
constexpr int Cells = 1 << (3 * CellBits);
// Marks an uncached entry of nearest_; a palette index never exceeds 255, so this value is never a
// real answer.
constexpr std::uint16_t Unknown = 0xFFFF;

// Keeps the top five bits of each channel, red highest: rgb(200, 100, 50) gives 25 << 10 | 12 << 5
// | 6 = 25990.
int CellOf(QRgb rgb)
{
    return ((qRed(rgb) >> 3) << 10) | ((qGreen(rgb) >> 3) << 5) | (qBlue(rgb) >> 3);
}

int Channel(int cell, int which)
{
    // Channel 0 is red, 1 green and 2 blue; for cell 25990, channel 1 is (25990 >> 5) & 31 = 12.
    return (cell >> (10 - 5 * which)) & 31;
}

struct Box {
    std::vector<int> Cells; // cells with a count
    long long Count = 0;
};

// The channel with the widest spread of a box, and that spread.
std::pair<int, int> WidestChannel(const Box& box)
{
    int best = 0;
    int spread = -1;
    for (int ch = 0; ch < 3; ++ch) {
        int lo = 31;
        int hi = 0;
        for (int cell : box.Cells) {
            lo = std::min(lo, Channel(cell, ch));
            hi = std::max(hi, Channel(cell, ch));
        }
        if (hi - lo > spread) {
            spread = hi - lo;
            best = ch;
        }
    }
    return {best, spread};
}

// 4 x 4 ordered dither, centred on zero, in eighths of a channel step.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

} // namespace

GifPalette::GifPalette(const std::vector<QImage>& samples)
    : nearest_(1 << 18, Unknown)
{
    std::vector<long long> counts(Cells, 0);
    for (const QImage& sample : samples) {
        const QImage rgb = sample.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                ++counts[static_cast<std::size_t>(CellOf(row[x]))];
        }
    }

    // Every counted cell starts in one box; with no samples that box is empty, nothing can be
    // split, and it stays the only box.
    std::vector<Box> boxes(1);
    for (int cell = 0; cell < Cells; ++cell) {
        if (counts[static_cast<std::size_t>(cell)] > 0) {
            boxes[0].Cells.push_back(cell);
            boxes[0].Count += counts[static_cast<std::size_t>(cell)];
        }
    }
    // Split the most populous box that can be split, at the median of its
    // widest channel, until there are 256.
    while (boxes.size() < 256) {
        int pick = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A box of a single cell cannot be split; among the rest the one with the most pixels
            // wins, the earliest on a tie.
            if (boxes[i].Cells.size() > 1 && (pick < 0 || boxes[i].Count > boxes[static_cast<std::size_t>(pick)].Count))
                pick = static_cast<int>(i);
        }
        if (pick < 0)
            break;
        Box& box = boxes[static_cast<std::size_t>(pick)];
        const int ch = WidestChannel(box).first;
        std::sort(box.Cells.begin(), box.Cells.end(), [ch](int a, int b) { return Channel(a, ch) < Channel(b, ch); });
        // Walks the sorted cells until the lower part holds at least half the box's pixels.
        long long half = 0;
        std::size_t cut = 1;
        for (; cut < box.Cells.size(); ++cut) {
            half += counts[static_cast<std::size_t>(box.Cells[cut - 1])];
            if (2 * half >= box.Count)
                break;
        }
        // The clamp keeps both parts non-empty: with counts 1, 1 and 8 the walk runs out at 3, so
        // cut becomes 2, giving boxes of 2 and 8 pixels.
        cut = std::min(std::max<std::size_t>(cut, 1), box.Cells.size() - 1);
        Box upper;
        upper.Cells.assign(box.Cells.begin() + static_cast<std::ptrdiff_t>(cut), box.Cells.end());
        box.Cells.resize(cut);
        box.Count = 0;
        for (int cell : box.Cells)
            box.Count += counts[static_cast<std::size_t>(cell)];
        for (int cell : upper.Cells)
            upper.Count += counts[static_cast<std::size_t>(cell)];
        boxes.push_back(std::move(upper));
    }

    for (const Box& box : boxes) {
        if (box.Count == 0)
            continue;
        // Each cell stands for the middle of its 8-wide range (channel * 8 + 4), weighted by its
        // pixel count; the mean is rounded to the nearest level.
        double sum[3] = {0, 0, 0};
        for (int cell : box.Cells)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += static_cast<double>(counts[static_cast<std::size_t>(cell)]) * (Channel(cell, ch) * 8 + 4);
        const auto mean = [&](int ch) { return static_cast<int>(sum[ch] / static_cast<double>(box.Count) + 0.5); };
        colours_[static_cast<std::size_t>(used_++)] = qRgb(mean(0), mean(1), mean(2));
    }
    if (used_ == 0)
        used_ = 1; // no samples: one black entry
    for (int i = used_; i < 256; ++i)
        colours_[static_cast<std::size_t>(i)] = qRgb(0, 0, 0);
}

std::uint8_t GifPalette::Nearest(int r, int g, int b)
{
    // The cache key keeps six bits a channel, so colours differing only in their low two bits
    // share one answer.
    const std::size_t key = static_cast<std::size_t>(((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2));
    std::uint16_t& known = nearest_[key];
    if (known == Unknown) {
        // The search uses the middle of the 4-wide range the key covers, so the cached answer does
        // not depend on which colour asked first.
        const int cr = (r & ~3) + 2;
        const int cg = (g & ~3) + 2;
        const int cb = (b & ~3) + 2;
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < used_; ++i) {
            const QRgb c = colours_[static_cast<std::size_t>(i)];
            const int dr = qRed(c) - cr;
            const int dg = qGreen(c) - cg;
            const int db = qBlue(c) - cb;
            // Squared distance weighted 2, 4 and 3 for red, green and blue; the strict comparison
            // keeps the lowest index on a tie.
            const int distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        known = static_cast<std::uint16_t>(best);
    }
    return static_cast<std::uint8_t>(known);
}

void GifPalette::Map(const QImage& frame, std::uint8_t* indices, int stride)
{
    const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* out = indices + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < rgb.width(); ++x) {
            // A dither of about plus or minus 6 levels.
            const int d = (Bayer[y & 3][x & 3] - 8) * 3 / 4;
            out[x] = Nearest(clamp(qRed(row[x]) + d), clamp(qGreen(row[x]) + d), clamp(qBlue(row[x]) + d));
        }
    }
}

} // namespace lumivex
