// The filtering resampler a zoom is drawn with: against a direct, slow,
// double-precision Lanczos-3 evaluation of the same frame from the full
// picture (no pyramid); and 1-pixel stripes shrunk from m = 1.4 to 11 come
// out flat in every frame, with no shimmer from frame to frame, also where
// the levels change.
#include "scene/LevelResampler.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace lumivex;

namespace {

PictureHandle PictureOf(int width, int height, const auto& value)
{
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = width;
    picture->FullHeight = picture->Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->Pixels.push_back(value(x, y));
    return picture;
}

// Detail at several scales, none finer than a few pixels, in three colours.
PictureHandle Detailed(int width, int height)
{
    return PictureOf(width, height, [](int x, int y) {
        const auto wave = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
        const double r = 128 + 90 * std::sin(x * 0.21) * std::cos(y * 0.17);
        const double g = 128 + 100 * std::sin(x * 0.05 + y * 0.08);
        const double b = (x / 23 + y / 19) % 2 ? 200 : 60;
        return qRgb(wave(r), wave(g), wave(b));
    });
}

PictureHandle Stripes(int width, int height)
{
    return PictureOf(width, height, [](int x, int) { return x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
}

// The picture and its 2x reductions, as levels.
struct Pyramid {
    std::vector<PictureHandle> Pictures;
    std::vector<LevelView> Levels;
    Pyramid(PictureHandle full, int count)
    {
        Pictures.push_back(std::move(full));
        for (int l = 1; l < count; ++l) {
            const Picture& below = *Pictures.back();
            Pictures.push_back(Resized(below, (below.Width + 1) / 2, (below.Height + 1) / 2));
        }
        for (const PictureHandle& p : Pictures) {
            LevelView level;
            level.Pixels = {p->Pixels.data(), p->Width, p->Height, true};
            level.UnitX = static_cast<double>(Pictures.front()->Width) / p->Width;
            level.UnitY = static_cast<double>(Pictures.front()->Height) / p->Height;
            Levels.push_back(level);
        }
    }
};

int ChannelOf(std::uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// The frame pixel (x, y) straight from the full picture: Lanczos-3 stretched
// to m = 1 / scale (at least 1), in doubles, edges repeated.
double Direct(const Picture& p, const Placement& place, int x, int y, int channel)
{
    const auto tapsOf = [](double at, double scale, int size) {
        const double stretch = std::max(1.0, 1 / scale);
        std::vector<std::pair<int, double>> taps;
        double sum = 0;
        for (int j = static_cast<int>(std::floor(at - 3 * stretch)); j <= static_cast<int>(std::ceil(at + 3 * stretch));
             ++j) {
            const double d = std::fabs(j - at) / stretch;
            const double w = d == 0 ? 1
                : d >= 3            ? 0
                                    : 3 * std::sin(std::numbers::pi * d) * std::sin(std::numbers::pi * d / 3)
                        / (std::numbers::pi * std::numbers::pi * d * d);
            taps.emplace_back(std::clamp(j, 0, size - 1), w);
            sum += w;
        }
        for (auto& t : taps)
            t.second /= sum;
        return taps;
    };
    const auto columns = tapsOf((x + 0.5 - place.OffsetX) / place.ScaleX - 0.5, place.ScaleX, p.Width);
    const auto rows = tapsOf((y + 0.5 - place.OffsetY) / place.ScaleY - 0.5, place.ScaleY, p.Height);
    double value = 0;
    for (const auto& [v, wy] : rows)
        for (const auto& [u, wx] : columns)
            value += wx * wy * ChannelOf(p.Pixels[static_cast<std::size_t>(v) * p.Width + u], channel);
    return std::clamp(value, 0.0, 255.0);
}

QImage Frame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(0xFF0000FFu);
    return frame;
}

} // namespace

class LevelResamplerTest : public QObject {
    Q_OBJECT
private slots:
    // The level and its share follow log2 m, continuous through every power of 2.
    void levelsFollowLog2()
    {
        QCOMPARE(ChooseLevels(0.5).Level, 0);
        QCOMPARE(ChooseLevels(0.5).Blend, 0.0);
        QCOMPARE(ChooseLevels(1).Blend, 0.0);
        QCOMPARE(ChooseLevels(2.4).Level, 1);
        QCOMPARE(ChooseLevels(2.4).Blend, 0.0);
        QCOMPARE(ChooseLevels(3).Level, 1);
        QVERIFY(std::fabs(ChooseLevels(3).Blend - (1.5 * std::log2(1.5) - 0.5)) < 1e-12);
        const LevelChoice below = ChooseLevels(std::nextafter(4.0, 0.0));
        const LevelChoice at = ChooseLevels(4);
        QCOMPARE(below.Level, 1);
        QVERIFY(below.Blend > 1 - 1e-9);
        QCOMPARE(at.Level, 2);
        QCOMPARE(at.Blend, 0.0);
    }

    // A frame of the detailed picture, shrunk or magnified at a fractional
    // place, against the direct evaluation: the pyramid's levels and their
    // blend stay within a few levels of the ideal filter.
    void matchesDirectLanczos_data()
    {
        QTest::addColumn<double>("scale"); // frame pixels per picture pixel
        QTest::addColumn<double>("maxError");
        QTest::addColumn<double>("meanError");
        // Rounding alone gives a mean of 0.25; the blend toward the next
        // level, made by its own filter, differs most at the blue squares'
        // hard edges.
        QTest::newRow("magnified 2.7x") << 2.7 << 1.0 << 0.3;
        QTest::newRow("m = 1.3, level 0 blended with 1") << 1 / 1.3 << 5.0 << 0.5;
        QTest::newRow("m = 2.9, levels 1 and 2") << 1 / 2.9 << 16.0 << 2.0;
        QTest::newRow("m = 5.5, levels 2 and 3") << 1 / 5.5 << 16.0 << 2.0;
    }
    void matchesDirectLanczos()
    {
        QFETCH(double, scale);
        QFETCH(double, maxError);
        QFETCH(double, meanError);
        const Pyramid pyramid(Detailed(480, 360), 5);
        const Picture& full = *pyramid.Pictures.front();
        // The picture's middle lands at the frame's middle, a fraction off.
        const Placement place {scale, 40.37 - 240 * scale, scale, 30.81 - 180 * scale};
        QImage frame = Frame(80, 60);
        LevelResampler resampler;
        const QRectF everywhere(-1e6, -1e6, 2e6, 2e6);
        resampler.Draw(frame, pyramid.Levels, place, everywhere);
        double worst = 0;
        double sum = 0;
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    const double error = std::fabs(ChannelOf(frame.pixel(x, y), c) - Direct(full, place, x, y, c));
                    worst = std::max(worst, error);
                    sum += error;
                    ++count;
                }
        qInfo("largest difference %.2f, mean %.3f levels", worst, sum / count);
        QVERIFY2(worst <= maxError, qPrintable(QString::number(worst)));
        QVERIFY2(sum / count <= meanError, qPrintable(QString::number(sum / count)));
    }

    // 1-pixel black and white stripes zoomed out geometrically from m = 1.4
    // to 11 over 150 frames about a point a fraction off the frame's middle:
    // every frame is flat grey (the stripes are finer than any frame pixel),
    // and its mean does not flicker from one frame to the next, through
    // every change of level.
    void stripesShrinkFlat()
    {
        const Pyramid pyramid(Stripes(2400, 40), 6);
        LevelResampler resampler;
        const int frames = 150;
        double worstSigma = 0;
        double worstAt = 0;
        double sigmaSum = 0;
        double worstDeviation = 0;
        double change = 0;
        double lastMean = -1;
        for (int i = 0; i < frames; ++i) {
            const double m = 1.4 * std::pow(11 / 1.4, i / (frames - 1.0));
            const double scale = 1 / m;
            const Placement place {scale, 100.3 - 1200.7 * scale, scale, 10.0 - 20 * scale};
            QImage frame = Frame(200, 20);
            resampler.Draw(frame, pyramid.Levels, place, QRectF(-1e6, -1e6, 2e6, 2e6));
            // The columns well inside the stripes, away from their ends.
            const int from = static_cast<int>(std::ceil(100.3 - (1200.7 - 40) * scale));
            const int to = static_cast<int>(std::floor(100.3 + (1200 - 41) * scale));
            double sum = 0;
            double squares = 0;
            int count = 0;
            for (int x = std::max(from, 0); x < std::min(to, frame.width()); ++x) {
                const double v = ChannelOf(frame.pixel(x, 10), 1);
                sum += v;
                squares += v * v;
                worstDeviation = std::max(worstDeviation, std::fabs(v - 127.5));
                ++count;
            }
            const double mean = sum / count;
            const double sigma = std::sqrt(std::max(0.0, squares / count - mean * mean));
            if (sigma > worstSigma)
                worstAt = m;
            worstSigma = std::max(worstSigma, sigma);
            sigmaSum += sigma;
            if (lastMean >= 0)
                change += std::fabs(mean - lastMean);
            lastMean = mean;
        }
        qInfo("sigma mean %.3f, max %.3f (at m = %.3f); largest deviation from grey %.2f; mean change of a frame's mean %.4f",
            sigmaSum / frames, worstSigma, worstAt, worstDeviation, change / (frames - 1));
        // Lanczos-3 itself lets most through at the smallest m, the first frame.
        QVERIFY(sigmaSum / frames <= 0.2);
        QVERIFY(worstSigma <= 2.2);
        QVERIFY(worstDeviation <= 3.5);
        QVERIFY(change / (frames - 1) <= 0.02);
    }
};

QTEST_GUILESS_MAIN(LevelResamplerTest)
#include "test_level_resampler.moc"
