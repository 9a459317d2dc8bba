// Draws the sample picture that the project ships: a landscape of sky, sun,
// clouds, three mountain ranges, a lake with reflections and a meadow with
// trees, from deterministic noise, so that anyone can make it again:
//   lumivex-make-sample assets/sample/landscape.jpg

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int Width = 1360; // fits the holder whole (at most 1367 pixels)
constexpr int Height = 1020;

// Maps a lattice point and a seed to a value from 0 to 1. The unsigned products wrap modulo 2^32,
// xor-shifts mix the bits, and the low 24 bits are divided by their largest value. The same inputs
// give the same value on every run, which makes the picture repeatable.
double Hash(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u
        + static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFFF) / 16777215.0;
}

// Smoothstep, 3t² − 2t³: 0 and 1 stay put with zero slope at both ends, so blends across cell
// edges show no crease; t = 0.5 gives 0.5.
double Smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Value noise: the hashes at the four corners of the point's unit cell are blended across x, then
// across y, by the smoothed fractions. floor, unlike a cast, keeps negative coordinates in the
// right cell.
double Noise(double x, double y, int seed)
{
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - xi);
    const double fy = Smooth(y - yi);
    const double a = Hash(xi, yi, seed) + (Hash(xi + 1, yi, seed) - Hash(xi, yi, seed)) * fx;
    const double b = Hash(xi, yi + 1, seed) + (Hash(xi + 1, yi + 1, seed) - Hash(xi, yi + 1, seed)) * fx;
    return a + (b - a) * fy;
}

// Adds octaves of noise, each at 2.03 times the frequency, half the weight and its own seed, so
// with 6 octaves the sum stays within 0 to 1 − 2^−6, about 0.984.
double Fbm(double x, double y, int seed, int octaves)
{
    double sum = 0;
    double amplitude = 0.5;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, seed + i * 17);
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

struct Rgb {
    double R, G, B;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

constexpr double Horizon = 0.70; // the lake's far shore, as a share of the height

// Height of a mountain range above the horizon at x, in pixels.
double Ridge(double x, int seed, double base, double amplitude, double scale)
{
    // The noise is read along the one row y = 0.5, so the ridge is a profile in x alone, lying
    // between base and just under base + amplitude.
    return base + amplitude * Fbm(x / scale, 0.5, seed, 6);
}

Rgb Sky(double x, double y)
{
    const double t = y / (Height * Horizon);
    Rgb sky = Mix({40, 70, 150}, {250, 190, 120}, std::pow(t, 1.6));
    // The sun sits at 72% of the width and 40% of the height; its glow falls off over about 120
    // pixels, and within 38 pixels it is a flat disc.
    const double dx = x - Width * 0.72;
    const double dy = y - Height * 0.40;
    const double d = std::sqrt(dx * dx + dy * dy);
    sky = Mix(sky, {255, 240, 200}, std::exp(-d / 120.0) * 0.9);
    if (d < 38)
        sky = {255, 250, 230};
    // Clouds appear where noise stretched wide (260 by 70) passes 0.45, a threshold lowered by up
    // to 0.15 toward the top; they take a warmer tint nearer the horizon.
    const double cloud = Fbm(x / 260.0, y / 70.0, 7, 6) - 0.45 + 0.15 * (1 - t);
    if (cloud > 0)
        sky = Mix(sky, Mix({255, 255, 255}, {230, 170, 150}, t), std::min(1.0, cloud * 3.0));
    return sky;
}

// The landscape above the shore line (sky and mountains), at x and height y.
Rgb Land(double x, double y)
{
    const double horizonY = Height * Horizon;
    const double above = horizonY - y;
    struct Range {
        int Seed;
        double Base, Amplitude, Scale;
        Rgb Colour;
        double Haze;
    };
    // Listed far to near: each later range paints over the earlier ones wherever it reaches, so
    // nearer hills hide farther ones. The far range reaches from 170 to just under 430 pixels
    // above the horizon.
    const Range ranges[] = {
        {3, 170, 260, 420, {120, 135, 175}, 0.55},
        {5, 90, 200, 300, {70, 95, 110}, 0.30},
        {9, 20, 130, 200, {45, 80, 50}, 0.10},
    };
    Rgb colour = Sky(x, y);
    for (const Range& r : ranges) {
        const double top = Ridge(x, r.Seed, r.Base, r.Amplitude, r.Scale);
        if (above < top) {
            const double rock = Fbm(x / 40.0, y / 25.0, r.Seed + 100, 5);
            Rgb c = Mix(r.Colour, {r.Colour.R * 0.6, r.Colour.G * 0.6, r.Colour.B * 0.7}, rock);
            // The snow line lies 290 pixels above the horizon, raised by up to 60 with the rock
            // noise, and the snow fades in over 20 pixels.
            if (r.Seed == 3) // snow on the far peaks, above a ragged line
                c = Mix(c, {245, 245, 250}, 0.85 * std::clamp((above - 290 - 60 * rock) / 20, 0.0, 1.0));
            // Haze is strongest at a range's foot, where above is 0, and gone at its ridge top,
            // scaled by the range's Haze.
            c = Mix(c, {200, 190, 200}, r.Haze * (1 - above / (top + 1)) * 0.6);
            colour = c;
        }
    }
    return colour;
}

Rgb Pixel(int px, int py)
{
    const double x = px;
    const double y = py;
    const double horizonY = Height * Horizon;
    // The shore wavers up to about 28 pixels below 86% of the height; DrawTrees works out the same
    // line to stand the trees on.
    const double shore = Height * 0.86 + 30 * Fbm(x / 180.0, 3.0, 21, 4);
    if (y < horizonY)
        return Land(x, y);
    if (y < shore) {
        // The lake mirrors the land, broken by ripples that grow nearer by.
        const double depth = (y - horizonY) / (shore - horizonY);
        const double ripple = (Fbm(x / 90.0, y / 6.0, 31, 4) - 0.5) * (6 + 30 * depth);
        // Reflects y about the horizon, so a pixel d below it shows the land d above, moved by
        // half the ripple and kept at row 0 or more.
        const double mirrored = std::max(0.0, 2 * horizonY - y + ripple * 0.5);
        Rgb c = Land(std::clamp(x + ripple, 0.0, Width - 1.0), mirrored);
        c = Mix(c, {30, 60, 80}, 0.30 + 0.35 * depth);
        const double glint = Fbm(x / 12.0, y / 3.0, 41, 3);
        // Glints appear only where the noise passes 0.68, within a band about the sun's x that
        // widens from 160 to 320 pixels each side as depth nears 1.
        if (glint > 0.68 && std::fabs(x - Width * 0.72) < 160 * (1 + depth))
            c = Mix(c, {255, 240, 210}, (glint - 0.68) * 3);
        return c;
    }
    // The meadow: grass of varying green with flowers here and there.
    const double grass = Fbm(x / 14.0, y / 5.0, 51, 5);
    Rgb c = Mix({60, 110, 40}, {140, 160, 60}, grass);
    c = Mix(c, {30, 60, 20}, Fbm(x / 150.0, y / 80.0, 53, 4) - 0.3);
    // Hashed on 3-by-3 blocks, so each flower fills a block; 0.5% of blocks flower, half of them
    // red and half yellow.
    const double flower = Hash(px / 3, py / 3, 57);
    if (flower > 0.995)
        c = flower > 0.9975 ? Rgb {230, 60, 80} : Rgb {250, 240, 120};
    return c;
}

// Conifers along the shore, drawn over the picture.
void DrawTrees(QImage& image)
{
    // Sixty trees from seed 71, each standing 10 to 130 pixels below the shore line Pixel uses;
    // those standing lower down can grow taller.
    for (int i = 0; i < 60; ++i) {
        const double cx = Hash(i, 1, 71) * Width;
        const double base = Height * 0.86 + 30 * Fbm(cx / 180.0, 3.0, 21, 4) + 10 + Hash(i, 2, 71) * 120;
        const double h = 60 + Hash(i, 3, 71) * 110 * (base / Height);
        const double w = h * 0.32;
        // Rows run from the tip (t = 0) to the foot (t = 1); the half width grows with t, and the
        // sine wobble gives the outline its tiers.
        for (int y = static_cast<int>(base - h); y < static_cast<int>(base); ++y) {
            if (y < 0 || y >= Height)
                continue;
            const double t = (y - (base - h)) / h;
            const double half = w * t * (0.85 + 0.15 * std::sin(t * 40));
            for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
                if (x < 0 || x >= Width)
                    continue;
                const double shade = 0.6 + 0.4 * ((x - cx) / (half + 1) + 1) / 2;
                const double n = Fbm(x / 4.0, y / 4.0, 81, 3);
                image.setPixel(x, y,
                    qRgb(static_cast<int>(20 * shade + 20 * n), static_cast<int>(60 * shade + 30 * n),
                        static_cast<int>(30 * shade + 10 * n)));
            }
        }
        for (int y = static_cast<int>(base); y < static_cast<int>(base + 8) && y < Height; ++y)
            for (int x = static_cast<int>(cx - 3); x <= static_cast<int>(cx + 3); ++x)
                if (x >= 0 && x < Width)
                    image.setPixel(x, y, qRgb(70, 45, 25));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    // The exit status is 2 for a wrong argument count, 1 when the file cannot be written, and 0
    // otherwise.
    if (argc != 2) {
        std::fputs("usage: lumivex-make-sample OUTPUT.jpg\n", stderr);
        return 2;
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const Rgb c = Pixel(x, y);
            const auto v = [](double channel) { return std::clamp(static_cast<int>(std::lround(channel)), 0, 255); };
            row[x] = qRgb(v(c.R), v(c.G), v(c.B));
        }
    }
    DrawTrees(image);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "JPEG", 88)) {
        std::fprintf(stderr, "lumivex-make-sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
