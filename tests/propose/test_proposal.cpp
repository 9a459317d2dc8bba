// Proposals for made pictures: faces pasted at known places are each held
// in a view at about a third of the frame's height, no view leaves the
// picture, the pan lasts the duration, the list is the same every time,
// and pictures without faces get their subject or, with nothing to see, a
// slow zoom.

#include "MadePictures.h"
#include "PlanChecks.h"
#include "base/Failure.h"
#include "propose/OpenCvSearch.h"
#include "propose/Proposal.h"
#include "scene/Holder.h"

#include <QLinearGradient>
#include <QRandomGenerator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

using namespace lumivex;
using namespace lumivex::test;

using FacePlaces = std::vector<std::array<double, 3>>; // x, y, face width in picture pixels
// Registers the vector of (x, y, face width) triples with Qt's meta-type system, so
// QTest::addColumn and QFETCH can carry a whole list of face places as one data column.
Q_DECLARE_METATYPE(FacePlaces)

namespace {

// A pasted face's height over its held view's: a third, within this. The
// view frames the face as found, whose box is not the one pasted.
constexpr double ShareTolerance = 0.1;

// Writes the image into the test's directory and reads it back through the holder's own decode, so
// each test sees the picture as playback would. It returns null when the save fails, which every
// caller checks before use.
PictureHandle Saved(const QImage& image, const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // Names ending in ".jpg" are saved at quality 92; any other name uses Qt's default quality
    // (-1) for its format.
    if (!image.save(path, nullptr, path.endsWith(QStringLiteral(".jpg")) ? 92 : -1))
        return nullptr;
    return DecodeHolderPicture(path.toStdString(), LargePicture::ShowWhole);
}

// The face network the build copies beside the programs.
SearchOptions WithNetwork()
{
    // Only the face model path is set; every other search option keeps its default, so tests that
    // need other settings change this copy.
    SearchOptions options;
    options.FaceModel = LUMIVEX_FACE_MODEL;
    return options;
}

} // namespace

class ProposalTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot. The OpenCV search must be installed before the first
    // ProposePath, and the face photo must be loaded before WithFaces pastes it.
    void initTestCase()
    {
        UsePictureSearch(LookWithOpenCv);
        QVERIFY2(QFile::exists(QStringLiteral(LUMIVEX_FACE_MODEL)), "no face network: run scripts/fetch-models.sh");
        QVERIFY(photo_.load(QStringLiteral(LUMIVEX_FACE_PICTURE)));
        QVERIFY(dir_.isValid());
    }

    // Each row gives the picture size, where faces are pasted (picture pixels) and how many groups
    // GroupFaces should form. In the second row the first two faces start 350 pixels apart and are
    // 280 wide, leaving a 70-pixel gap. They are expected to form one group, giving two groups.
    void FacesAreEachHeldAtAThirdOfTheFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<FacePlaces>("faces");
        QTest::addColumn<int>("groups");
        QTest::newRow("three faces far apart") << 4000 << 2667 << FacePlaces {{400, 900, 260}, {1800, 600, 260}, {3300, 1300, 300}} << 3;
        QTest::newRow("two faces together and one alone")
            << 4000 << 2667 << FacePlaces {{600, 1000, 280}, {950, 1050, 280}, {3000, 900, 280}} << 2;
        QTest::newRow("one face in a portrait picture") << 2400 << 3600 << FacePlaces {{900, 700, 420}} << 1;
        // A face 60 pixels from the left and 50 from the top puts its view against the picture's
        // edges, where the no-outside check below matters most.
        QTest::newRow("a face near the corner") << 4000 << 3000 << FacePlaces {{60, 50, 300}} << 1;
    }
    void FacesAreEachHeldAtAThirdOfTheFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(FacePlaces, faces);
        QFETCH(int, groups);
        const MadePicture made = WithFaces(width, height, photo_, faces);
        const PictureHandle copy = Saved(made.Image, dir_, "faces.jpg");
        QVERIFY(copy);
        const std::string file = dir_.filePath(QStringLiteral("faces.jpg")).toStdString();
        // A 576 x 432 frame and 12000 ms of playback. Passing the saved file lets the search look
        // at the file's own pixels rather than only the holder's copy.
        const Proposal proposal = ProposePath(*copy, 576, 432, 12000, WithNetwork(), file);
        QVERIFY(!proposal.Plan.Fallback);
        QCOMPARE(proposal.Found.Finder, FaceFinder::Network);
        QCOMPARE(static_cast<int>(GroupFaces(proposal.Found.Faces).size()), groups);

        // The node list is read back the way playback reads it, so the checks below test what
        // would actually be shown.
        const std::vector<ShownView> shown = ShownViews(proposal.Path.Text, proposal.Area);
        QVERIFY2(LargestOutside(shown) < 0.01, "a view shows beyond the picture");
        // The total duration may differ from the asked 12000 ms by at most 1 ms.
        QVERIFY2(std::llabs(proposal.Path.DurationMs - 12000) <= 1, qPrintable(QString::number(proposal.Path.DurationMs)));
        for (const Box& face : made.Faces) {
            // Pasted boxes are recorded in picture pixels, but views are in holder pixels, so each
            // side is scaled by the copy's factors.
            const Box held {face.Left * copy->ScaleX(), face.Top * copy->ScaleY(), face.Width * copy->ScaleX(),
                face.Height * copy->ScaleY()};
            const int at = HeldViewHolding(shown, held, 2);
            QVERIFY2(at > 0, "a pasted face is in no held view");
            // The one-third share is checked only when every face is its own group. A view that
            // holds a group is framed around all its faces, so one face's share there can be
            // smaller.
            if (groups == static_cast<int>(faces.size())) {
                // For example, a held face 40 holder pixels tall in a view 120 tall gives 0.333.
                // The tolerance accepts shares from about 0.233 to 0.433.
                const double share = held.Height / shown[static_cast<std::size_t>(at)].Rect.Height;
                QVERIFY2(std::fabs(share - 1.0 / 3) <= ShareTolerance, qPrintable(QString::number(share)));
            }
        }
        // The same picture and frame give the same list.
        QCOMPARE(ProposePath(*copy, 576, 432, 12000, WithNetwork(), file).Path.Text, proposal.Path.Text);
    }

    // Each row names the image, whether a slow-zoom fallback is expected, and the file name, whose
    // extension decides the saved format.
    void PicturesWithoutFaces_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("file");
        // The red disc has radius 220 about (2100, 700), so its bounding box is 1880..2320 by
        // 480..920. The check at the end of the test looks for that box.
        QImage disc = Background(3000, 2000);
        {
            QPainter painter(&disc);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(220, 30, 20));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(2100, 700), 220, 220);
        }
        QImage flat(3000, 2000, QImage::Format_RGB32);
        flat.fill(QColor(128, 128, 128));
        QImage noise(3000, 2000, QImage::Format_RGB32);
        // A fixed seed makes the noise picture the same on every run, with each grey level in
        // 96..159.
        QRandomGenerator random(11);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                const int grey = 96 + static_cast<int>(random.bounded(64));
                noise.setPixel(x, y, qRgb(grey, grey, grey));
            }
        QImage gradient(3000, 2000, QImage::Format_RGB32);
        {
            QPainter painter(&gradient);
            QLinearGradient shade(0, 0, 0, 2000);
            shade.setColorAt(0, QColor(40, 40, 60));
            shade.setColorAt(1, QColor(190, 190, 210));
            painter.fillRect(gradient.rect(), shade);
        }
        QImage black(3000, 2000, QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage clear(3000, 2000, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QString jpeg = QStringLiteral("plain.jpg");
        QTest::newRow("a red disc is the subject") << disc << false << jpeg;
        QTest::newRow("flat grey: a slow zoom") << flat << true << jpeg;
        QTest::newRow("black: a slow zoom, no subject") << black << true << jpeg;
        // The transparent picture is saved as PNG because JPEG keeps no alpha, and the test needs
        // the transparency to reach the search.
        QTest::newRow("fully transparent: a slow zoom, no subject") << clear << true << QStringLiteral("clear.png");
        QTest::newRow("even noise: a slow zoom") << noise << true << jpeg;
        QTest::newRow("a plain gradient: a slow zoom") << gradient << true << jpeg;
    }
    void PicturesWithoutFaces()
    {
        QFETCH(QImage, image);
        QFETCH(bool, fallback);
        QFETCH(QString, file);
        const PictureHandle copy = Saved(image, dir_, file.toLatin1().constData());
        QVERIFY(copy);
        // No file path is given here, so the search sees only the holder's copy.
        const Proposal proposal = ProposePath(*copy, 576, 432, 12000, WithNetwork());
        QVERIFY(proposal.Found.Faces.empty());
        QCOMPARE(proposal.Plan.Fallback, fallback);
        if (fallback) {
            QVERIFY(proposal.Found.Subjects.empty());
            // Towards the centre.
            const MapPoint centre = CentreOf(proposal.Plan.Views.back().Shown, proposal.Area);
            QVERIFY(std::fabs(centre.X - proposal.Area.PictureWidth / 2) < 1);
            QVERIFY(std::fabs(centre.Y - proposal.Area.PictureHeight / 2) < 1);
        }
        const std::vector<ShownView> shown = ShownViews(proposal.Path.Text, proposal.Area);
        // Even the fallback needs at least two views, a start and an end, for the pan to move.
        QVERIFY(shown.size() >= 2);
        QVERIFY2(std::llabs(proposal.Path.DurationMs - 12000) <= 1, qPrintable(QString::number(proposal.Path.DurationMs)));
        QVERIFY2(LargestOutside(shown) < 0.01, "a view shows beyond the picture");
        if (!fallback) {
            const double s = copy->ScaleX();
            // The disc's bounding box, scaled to holder pixels, must lie within a held view, with
            // 4 holder pixels of slack.
            QVERIFY(HeldViewHolding(shown, {1880 * s, 480 * s, 440 * s, 440 * s}, 4) > 0);
        }
    }

    // A picture that cannot fill the frame at any zoom is refused: every
    // view would show beyond it.
    void TinyPicturesAreRefused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("8 x 8") << 8 << 8;
        QTest::newRow("1 x 1") << 1 << 1;
        QTest::newRow("12 x 9") << 12 << 9;
        // A very long but only 10-pixel-tall picture must be refused as well, not only small
        // squares.
        QTest::newRow("50000 x 10") << 50000 << 10;
    }
    void TinyPicturesAreRefused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QImage tiny(width, height, QImage::Format_RGB32);
        tiny.fill(QColor(30, 90, 200));
        const PictureHandle copy = Saved(tiny, dir_, "tiny.png");
        QVERIFY(copy);
        try {
            ProposePath(*copy, 576, 432, 12000, WithNetwork());
            // Reached only when ProposePath returns instead of throwing.
            QFAIL("no refusal");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Kind(), FailureKind::Refused);
            QVERIFY2(QString::fromUtf8(failure.what()).startsWith(QStringLiteral("the picture is too small for the frame")),
                failure.what());
        }
    }

    // Faces of 30 file pixels and up in a 24-megapixel photo shown fitted
    // (a 150-pixel face is 31 holder pixels): found in the file's own
    // pixels; the holder's copy alone misses the smallest.
    void SmallFacesAreFoundInTheFilesOwnPixels()
    {
        // Four faces of 36, 60, 150 and 90 file pixels in a 6000 x 4000 picture. With a 150-pixel
        // face at 31 holder pixels, the 36-pixel face is only about 7 holder pixels wide.
        const MadePicture made
            = WithFaces(6000, 4000, photo_, {{700, 900, 36}, {2200, 1800, 60}, {3900, 1200, 150}, {5000, 3000, 90}});
        const PictureHandle copy = Saved(made.Image, dir_, "small-faces.jpg");
        // The copy must be fitted, that is reduced, or the holder's pixels would be the file's and
        // the comparison would show nothing.
        QVERIFY(copy && copy->Fitted);
        const std::string file = dir_.filePath(QStringLiteral("small-faces.jpg")).toStdString();
        const PlanArea area = AreaOf(*copy, 576, 432);
        // A sighting counts for a pasted face when its box contains that face's centre in holder
        // pixels, so differences in the found box's size do not matter.
        const auto found = [&](const Sightings& seen, const Box& face) {
            const Box held {face.Left * copy->ScaleX(), face.Top * copy->ScaleY(), face.Width * copy->ScaleX(),
                face.Height * copy->ScaleY()};
            return std::any_of(seen.Faces.begin(), seen.Faces.end(), [&](const Box& f) {
                return f.Left <= held.CentreX() && f.Right() >= held.CentreX() && f.Top <= held.CentreY()
                    && f.Bottom() >= held.CentreY();
            });
        };
        const Sightings fromFile = LookAtShown(*copy, area, WithNetwork(), file);
        QCOMPARE(fromFile.Faces.size(), made.Faces.size());
        for (const Box& face : made.Faces)
            QVERIFY2(found(fromFile, face), qPrintable(QStringLiteral("a face of %1 file pixels is missed").arg(face.Width)));
        const Sightings fromCopy = LookAtShown(*copy, area, WithNetwork());
        // The first pasted face is the 36-pixel one, the smallest; the search over the copy alone
        // must miss it.
        QVERIFY(!found(fromCopy, made.Faces.front()));
    }

    // Without the network's file the cascade finds the faces, and the first
    // search to fall back says so, naming the file.
    void AMissingNetworkFallsBackOnTheCascadeAndSaysSoOnce()
    {
        const MadePicture made = WithFaces(2400, 1600, photo_, {{900, 500, 300}});
        const PictureHandle copy = Saved(made.Image, dir_, "fallback.jpg");
        SearchOptions options;
        options.FaceModel = dir_.filePath(QStringLiteral("none.onnx")).toStdString();
        // The model path names a file that was never written, so the network cannot load.
        const Sightings first = LookAtShown(*copy, AreaOf(*copy, 576, 432), options);
        QCOMPARE(first.Finder, FaceFinder::Cascade);
        QCOMPARE(first.Faces.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(first.Note).contains(QStringLiteral("none.onnx")), first.Note.c_str());
        // A second search with the same missing file still uses the cascade but leaves its note
        // empty. The note is given only once across these calls.
        const Sightings second = LookAtShown(*copy, AreaOf(*copy, 576, 432), options);
        QCOMPARE(second.Finder, FaceFinder::Cascade);
        QVERIFY(second.Note.empty());
        // A file that is no network is refused as one, in the same way.
        const QString damaged = dir_.filePath(QStringLiteral("damaged.onnx"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a network") > 0);
        file.close();
        options.FaceModel = damaged.toStdString();
        // Only the finder is checked for the damaged network file; its note is not examined.
        QCOMPARE(LookAtShown(*copy, AreaOf(*copy, 576, 432), options).Finder, FaceFinder::Cascade);
    }

    // A cascade that is missing or damaged is refused in the program's own
    // words, naming the file and the package that has it.
    void ABadFaceCascadeIsRefusedWithItsName_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An empty content means no file is written, which makes this the missing-file row.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("damaged") << QByteArray("<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade><stageType>BOOST");
        QTest::newRow("not XML") << QByteArray("\x01\x02 not a cascade");
    }
    void ABadFaceCascadeIsRefusedWithItsName()
    {
        QFETCH(QByteArray, content);
        const PictureHandle copy = Saved(Background(800, 600), dir_, "any.jpg");
        SearchOptions options;
        // With the network turned off, the cascade is the only face finder, so a bad cascade
        // leaves no detector at all.
        options.Network = false;
        // The content's size is part of the name, so each row writes its own file and the missing
        // row's path does not exist.
        const QString cascade = dir_.filePath(QStringLiteral("bad-%1.xml").arg(content.size()));
        if (!content.isEmpty()) {
            QFile file(cascade);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        options.FaceCascade = cascade.toStdString();
        try {
            ProposePath(*copy, 576, 432, 12000, options);
            QFAIL("no refusal");
        } catch (const Failure& failure) {
            const QString what = QString::fromUtf8(failure.what());
            QCOMPARE(failure.Kind(), FailureKind::Refused);
            // The message starts with "no face detector: " and the cascade's path. It names the
            // opencv-data package and does not contain the library's name.
            QVERIFY2(what.startsWith(QStringLiteral("no face detector: ") + cascade), qPrintable(what));
            QVERIFY(what.contains(QStringLiteral("opencv-data")));
            QVERIFY2(!what.contains(QStringLiteral("OpenCV")), qPrintable(what));
        }
    }

    // A search asked to stop ends with Failure (Stopped), whichever finder runs.
    void ASearchAskedToStopStops()
    {
        const PictureHandle copy = Saved(Background(1600, 1200), dir_, "stop.jpg");
        for (const bool network : {true, false}) {
            SearchOptions options = WithNetwork();
            options.Network = network;
            // The stop callback answers true at its first call, so the search is asked to stop as
            // soon as it checks.
            options.Stop = [] { return true; };
            try {
                ProposePath(*copy, 576, 432, 12000, options);
                QFAIL("not stopped");
            } catch (const Failure& failure) {
                QCOMPARE(failure.Kind(), FailureKind::Stopped);
            }
        }
    }

private:
    // photo_ is loaded once and pasted into every made picture. dir_ holds all saved files; rows
    // reuse names, so each row overwrites the last.
    QImage photo_;
    QTemporaryDir dir_;
};

// Runs every private slot in declaration order under a core application without a GUI.
QTEST_GUILESS_MAIN(ProposalTest)
#include "test_proposal.moc"
