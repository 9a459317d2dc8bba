// The window's loads off its thread: a quick load comes back at once, a slow
// one shows the busy cursor and comes back as an event, and a newer load
// stops an older one between its rows. The decoders here wait for the test,
// never for a clock.
#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "view/PictureLoadRunner.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace lumivex;

namespace {

PictureHandle SmallPicture()
{
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = 2;
    picture->FullHeight = picture->Height = 2;
    picture->Pixels.assign(4, 0xFF000000u);
    return picture;
}

// Decodes "row by row" until the test releases it, asking between rows
// whether to stop, as the picture decoders do.
struct GatedDecoder {
    std::shared_ptr<std::atomic<bool>> Open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> Begun = std::make_shared<std::atomic<int>>(0);
    PictureHandle operator()(const std::string&, LargePicture) const
    {
        ++*Begun;
        while (!Open->load()) {
            StopDecodeIfAsked();
            std::this_thread::yield();
        }
        return SmallPicture();
    }
};

bool BusyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
}

} // namespace

class PictureLoadRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // Waiting ends as soon as the load is done: a patience of an hour costs
    // nothing to a quick load, which comes back from Start itself.
    void quickLoadComesBackAtOnce()
    {
        std::vector<LoadResult> delivered;
        PictureLoadRunner runner([](const std::string&, LargePicture) { return SmallPicture(); },
            [&](LoadResult r) { delivered.push_back(std::move(r)); }, std::chrono::hours(1));
        const auto result = runner.Start({1, "a.png", LargePicture::ShowPart});
        QVERIFY(result.has_value());
        QCOMPARE(result->Serial, std::uint64_t {1});
        QVERIFY(result->Picture != nullptr && !result->Error);
        QCOMPARE(runner.Pending(), 0);
        QVERIFY(!BusyCursorShown());
        QCoreApplication::processEvents();
        QVERIFY(delivered.empty()); // not a second time
    }

    // A slow load (no patience at all here) comes back later, as an event,
    // with the busy cursor shown meanwhile; a newer one stops it between its
    // rows and the cursor stays until the newer one is back too.
    void slowLoadComesBackLaterAndANewerOneStopsIt()
    {
        std::vector<LoadResult> delivered;
        GatedDecoder decoder;
        PictureLoadRunner runner(
            decoder, [&](LoadResult r) { delivered.push_back(std::move(r)); }, std::chrono::milliseconds(0));
        QVERIFY(!runner.Start({1, "first.png", LargePicture::ShowPart}).has_value());
        QCOMPARE(runner.Pending(), 1);
        QVERIFY(BusyCursorShown());
        QTRY_COMPARE(decoder.Begun->load(), 1);

        QVERIFY(!runner.Start({2, "second.png", LargePicture::ShowPart}).has_value());
        // The first stops by itself: the second is still held.
        QTRY_COMPARE(delivered.size(), std::size_t {1});
        QCOMPARE(delivered[0].Serial, std::uint64_t {1});
        QVERIFY(delivered[0].Error != nullptr);
        try {
            std::rethrow_exception(delivered[0].Error);
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::Stopped);
        }
        QCOMPARE(runner.Pending(), 1);
        QVERIFY(BusyCursorShown());

        decoder.Open->store(true);
        QTRY_COMPARE(delivered.size(), std::size_t {2});
        QCOMPARE(delivered[1].Serial, std::uint64_t {2});
        QVERIFY(delivered[1].Picture != nullptr);
        QCOMPARE(runner.Pending(), 0);
        QVERIFY(!BusyCursorShown());
    }

    // A window closed during a slow load stops it and gives the cursor back.
    void closingStopsTheLoadUnderWay()
    {
        GatedDecoder decoder;
        int delivered = 0;
        {
            PictureLoadRunner runner(
                decoder, [&](LoadResult) { ++delivered; }, std::chrono::milliseconds(0));
            QVERIFY(!runner.Start({1, "first.png", LargePicture::ShowPart}).has_value());
            QTRY_COMPARE(decoder.Begun->load(), 1);
            QVERIFY(BusyCursorShown());
        }
        QVERIFY(!BusyCursorShown());
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

QTEST_MAIN(PictureLoadRunnerTest)
#include "test_picture_load_runner.moc"
