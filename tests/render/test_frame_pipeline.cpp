// Frames of a zoom drawn on worker threads: the same frames, in the same
// order, as one thread drawing them; a frame that cannot be drawn ends the
// export at that frame with its reason, and stopping early waits for no
// frame.
#include "render/FramePipeline.h"
#include "scene/LevelResampler.h"

#include <QTest>

#include <cmath>
#include <stdexcept>

using namespace lumivex;

namespace {

// A picture of fine and coarse detail at its own size and its 2x
// reductions, as the file's levels; a 320 x 240 frame showing it zoomed.
FrameRenderer ZoomRenderer(QSize video)
{
    auto full = std::make_shared<Picture>();
    full->FullWidth = full->Width = 900;
    full->FullHeight = full->Height = 700;
    for (int y = 0; y < full->Height; ++y)
        for (int x = 0; x < full->Width; ++x)
            full->Pixels.push_back(
                qRgb((x ^ y) & 1 ? 230 : 20, (x / 7 + y / 5) % 2 ? 180 : 60, static_cast<int>(x * 255 / 900)));
    auto file = std::make_shared<FilePixels>();
    PictureHandle level = full;
    for (int l = 0; l < 6; ++l) {
        file->Levels.push_back(MakeFileLevel(level, {0, 0, full->Width, full->Height}));
        level = Resized(*level, (level->Width + 1) / 2, (level->Height + 1) / 2);
    }
    FrameScene scene;
    scene.FrameWidth = 320 * 15;
    scene.FrameHeight = 240 * 15;
    scene.HolderWidth = 900 * 15;
    scene.HolderHeight = 700 * 15;
    scene.HolderPicture = full;
    scene.FileSource = file;
    return FrameRenderer(scene, video);
}

// Zooming out from 3 to 1/12 while panning, at fractional places.
View PlaceOf(std::int64_t frame)
{
    const double t = static_cast<double>(frame) / 39.0;
    return {-1234.5 - 2000 * t, -987.25 - 1500 * t, 3 * std::pow(1 / 36.0, t)};
}

} // namespace

class FramePipelineTest : public QObject {
    Q_OBJECT
private slots:
    void sameFramesAsOneThread_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<int>("workers");
        QTest::newRow("frame's own size, 2 workers") << QSize() << 2;
        QTest::newRow("640x480, 3 workers") << QSize(640, 480) << 3;
        QTest::newRow("one worker") << QSize(640, 480) << 1;
    }
    void sameFramesAsOneThread()
    {
        QFETCH(QSize, video);
        QFETCH(int, workers);
        FrameRenderer alone = ZoomRenderer(video);
        const std::int64_t frames = 40;
        FramePipeline pipeline(ZoomRenderer(video), PlaceOf, frames, workers);
        for (std::int64_t i = 0; i < frames; ++i) {
            const QImage& drawn = pipeline.Next();
            QCOMPARE(drawn.size(), alone.Size());
            QVERIFY2(drawn == alone.Render(PlaceOf(i)), qPrintable(QString("frame %1").arg(i)));
        }
    }

    void failureEndsAtItsFrame()
    {
        const auto place = [](std::int64_t frame) {
            if (frame == 7)
                throw std::runtime_error("no memory for frame 7");
            return PlaceOf(frame);
        };
        FramePipeline pipeline(ZoomRenderer({}), place, 40, 2);
        for (int i = 0; i < 7; ++i)
            pipeline.Next();
        try {
            pipeline.Next();
            QFAIL("frame 7 was given");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString(error.what()), QString("no memory for frame 7"));
        }
    }

    // Taking only some frames (a cancel) and leaving: the workers stop.
    void stopsEarly()
    {
        FramePipeline pipeline(ZoomRenderer({}), PlaceOf, 1000, 2);
        pipeline.Next();
        pipeline.Next();
    }
};

QTEST_GUILESS_MAIN(FramePipelineTest)
#include "test_frame_pipeline.moc"
