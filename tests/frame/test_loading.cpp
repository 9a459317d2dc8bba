// Loading a picture through the file list: the sequence of effects, the size
// limits, loading during playback, and a picture that cannot be decoded.
#include "FormFixture.h"
#include "window/Failure.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Writes a PNG of the given size into `dir` and returns its file name.
std::string WritePicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    // The picture is one flat colour. A fixture that cannot be written stops the whole run, since
    // every test here depends on it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    if (!image.save(dir.filePath(name), "PNG"))
        qFatal("cannot write a fixture picture");
    // Only the name is returned, because File1Click takes names relative to the list's directory.
    return name.toStdString();
}

// The fixture uses the real decoder, and its file list starts at the scratch directory.
struct InDirectory : FormFixture {
    explicit InDirectory(const QTemporaryDir& dir)
        : FormFixture(DecodePicture, dir.path().toStdString())
    {
    }
};

// Records the paths it is asked for and answers with a small picture.
struct RecordingDecoder {
    // The list is held by a shared pointer, so any copy of the decoder appends to the same list
    // that the test reads. Pushing through it is allowed inside the const call operator.
    std::shared_ptr<std::vector<std::string>> Paths = std::make_shared<std::vector<std::string>>();
    PictureHandle operator()(const std::string& path) const
    {
        Paths->push_back(path);
        auto picture = std::make_shared<Picture>();
        picture->FullWidth = picture->Width = 2;
        picture->FullHeight = picture->Height = 2;
        // Each call returns a new 2 x 2 white picture, whatever the path.
        picture->Pixels.assign(4, 0xFFFFFFFFu);
        return picture;
    }
};

} // namespace

class LoadingTest : public QObject {
    Q_OBJECT
private slots:
    void loadResetsFrameListAndPlayback()
    {
        QTemporaryDir dir;
        // The name mixes non-ASCII characters, a space and both quote marks, so the path must pass
        // through to the decoder and the caption unchanged.
        const std::string name = WritePicture(dir, "照片 'one\".png", 100, 80);
        InDirectory f(dir);
        QCOMPARE(f.C().Dir1.Path(), dir.path().toStdString());
        QCOMPARE(f.C().File1.Path(), dir.path().toStdString());
        // Panning, speed, a node list and running playback are all set before the load, so that
        // the load is seen to reset each of them.
        f.Form.SetHScroll1(500);
        f.Form.SetHScroll2(7);
        f.Form.Text1Change("0,0,3\r\n-900,0,3\r\n");
        f.Form.Command1Click();
        f.Form.Timer1Timer();
        QVERIFY(f.C().Timer1.Enabled());

        f.Form.File1Click(name);

        const std::string path = dir.path().toStdString() + "/" + name;
        QCOMPARE(f.S().PicturePath, path);
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + path);
        QVERIFY(f.C().Picture2.GetPicture() != nullptr);
        // The 100 x 80 pixel picture gives a holder of 1500 x 1200 twips, at 15 twips per pixel.
        QCOMPARE(f.C().Picture2.Width(), 1500.0f);
        QCOMPARE(f.C().Picture2.Height(), 1200.0f);
        QCOMPARE(f.C().Picture2.Left(), 0.0f);
        QCOMPARE(f.C().Picture2.Top(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        QCOMPARE(f.C().VScroll1.Value(), 0);
        QCOMPARE(f.C().Text1.Text(), std::string());
        QVERIFY(!f.C().Timer1.Enabled());
        QCOMPARE(f.C().Command1.Caption(), std::string("开始"));
        // The speed returns to 3 and the label shows it.
        QCOMPARE(f.C().HScroll2.Value(), 3);
        QCOMPARE(f.C().Label1.Caption(), std::string("设置速度为：3"));
        QVERIFY(f.C().Image1.Visible());
        // The marker moved with the horizontal panning back to 0 only.
        QCOMPARE(f.C().Image1.Left(), 4320.0f - 75);
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("holderWidth");
        QTest::addColumn<float>("holderHeight");
        // Sides within 1367 x 1468 pixels are scaled by 15. One pixel past either limit, the table
        // expects that side to take 18570 or 17910 twips instead.
        QTest::newRow("2000 x 1000") << 2000 << 1000 << 18570.0f << 15000.0f;
        QTest::newRow("at the limits") << 1367 << 1468 << 20505.0f << 22020.0f;
        QTest::newRow("one past each") << 1368 << 1469 << 18570.0f << 17910.0f;
        QTest::newRow("1300 stays, 1400 is cut") << 1300 << 1400 << 19500.0f << 21000.0f;
    }
    void sizeLimits()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(float, holderWidth);
        QFETCH(float, holderHeight);
        QTemporaryDir dir;
        InDirectory f(dir);
        f.Form.File1Click(WritePicture(dir, "big.png", width, height));
        QCOMPARE(f.C().Picture2.Width(), holderWidth);
        QCOMPARE(f.C().Picture2.Height(), holderHeight);
        QCOMPARE(f.C().Picture2.Left(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
    }

    // A file that cannot be decoded leaves everything but the caption, which
    // says that it could not be loaded.
    void undecodableFileChangesNothingElse()
    {
        QTemporaryDir dir;
        InDirectory f(dir);
        // The good picture is 40 x 30 pixels, so the holder is 600 twips wide. The check after the
        // failed load expects it to stay 600.
        f.Form.File1Click(WritePicture(dir, "good.png", 40, 30));
        f.Form.SetHScroll1(900);
        f.Form.Text1Change("0,0,3\r\n-60,0,3\r\n");
        f.Form.Command1Click();
        QFile corrupt(dir.filePath("bad.jpg"));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The first bytes mimic a JPEG header, but the rest cannot be decoded.
        corrupt.write("\xFF\xD8\xFF\xE0 this is not a picture");
        corrupt.close();
        const auto picture = f.C().Picture2.GetPicture();
        const float left = f.C().Picture2.Left();
        const float markerLeft = f.C().Image1.Left();

        f.Form.File1Click("bad.jpg");

        QCOMPARE(f.C().Form1.Caption(), "无法装载文件：" + dir.path().toStdString() + "/bad.jpg");
        QCOMPARE(f.C().Picture2.GetPicture(), picture);
        QCOMPARE(f.C().Picture2.Width(), 600.0f);
        QCOMPARE(f.C().Picture2.Left(), left);
        QCOMPARE(f.C().Image1.Left(), markerLeft);
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n-60,0,3\r\n"));
        QVERIFY(f.C().Timer1.Enabled());
        QCOMPARE(f.C().Command1.Caption(), std::string("结束"));
        // The marker stays hidden because playback is still running.
        QVERIFY(!f.C().Image1.Visible());

        // A file that does not exist also leaves the loaded picture in place.
        f.Form.File1Click("missing.png");
        QCOMPARE(f.C().Picture2.GetPicture(), picture);
    }

    void pathJoinsWithOneSeparator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
        // Joining the root with the name must not double the separator.
        QTest::newRow("root") << "/"
                              << "/a.png";
        QTest::newRow("sub-directory") << "/media/photos"
                                       << "/media/photos/a.png";
    }
    void pathJoinsWithOneSeparator()
    {
        QFETCH(QString, directory);
        QFETCH(QString, expected);
        RecordingDecoder decoder;
        // The list starts at "/" and the directory is then changed by PickDirectory, which is the
        // path under test.
        FormFixture f(decoder, "/");
        f.Form.PickDirectory(directory.toStdString());
        f.Form.File1Click("a.png");
        QCOMPARE(decoder.Paths->back(), expected.toStdString());
        QCOMPARE(f.C().File1.Path(), directory.toStdString());
    }

    // A second load with both bars already at 0 runs no panning, so the
    // marker keeps its place within the holder.
    void secondLoadLeavesTheMarker()
    {
        RecordingDecoder decoder;
        FormFixture f(decoder, "/");
        f.Form.File1Click("a.png");
        // Choosing the first option places the marker at 2400 - 75 twips.
        f.Form.OptionClick(0);
        const float markerLeft = f.C().Image1.Left();
        QCOMPARE(markerLeft, 2400.0f - 75);
        // Starting playback hides the marker. The second load stops playback and shows the marker
        // again.
        f.Form.Command1Click();
        f.Form.File1Click("b.png");
        QVERIFY(f.C().Image1.Visible());
        QCOMPARE(f.C().Image1.Left(), markerLeft);
    }
};

QTEST_GUILESS_MAIN(LoadingTest)
#include "test_loading.moc"
