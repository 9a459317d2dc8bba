// Loading a picture through the file list: the sequence of effects, each kind
// of picture file with the real decoder, the size limits, loading during
// playback, and a picture that cannot be decoded.
#include "FormFixture.h"
#include "base/Failure.h"
#include "frame/FileChooser.h"
#include "frame/FramePainter.h"
#include "picture/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Writes a PNG of the given size into `dir` and returns its file name.
std::string WritePicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    if (!image.save(dir.filePath(name), "PNG"))
        qFatal("cannot write a fixture picture");
    return name.toStdString();
}

// Writes `bytes` into `dir` under `name` and returns the name.
std::string WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture picture");
    return name.toStdString();
}

// Mean absolute difference of the colour channels of two images of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

struct InDirectory : FormFixture {
    explicit InDirectory(const QTemporaryDir& dir)
        : FormFixture(DecodeHolderPicture, dir.path().toStdString())
    {
    }
};

// Records the paths it is asked for and answers with a small picture.
struct RecordingDecoder {
    std::shared_ptr<std::vector<std::string>> Paths = std::make_shared<std::vector<std::string>>();
    PictureHandle operator()(const std::string& path, LargePicture) const
    {
        Paths->push_back(path);
        auto picture = std::make_shared<Picture>();
        picture->FullWidth = picture->Width = 2;
        picture->FullHeight = picture->Height = 2;
        picture->Pixels.assign(4, 0xFFFFFFFFu);
        return picture;
    }
};

// Starts loads without finishing them: the test finishes each by hand, in the
// order it chooses, as a worker thread would hand them back.
struct HeldLoads {
    std::shared_ptr<std::vector<LoadRequest>> Asked = std::make_shared<std::vector<LoadRequest>>();
    std::optional<LoadResult> operator()(const LoadRequest& request) const
    {
        Asked->push_back(request);
        return std::nullopt;
    }
};

// What a load changes in the window, to compare two forms by.
struct LoadEffects {
    std::string Caption;
    std::string PicturePath;
    bool HasPicture = false;
    std::string Text;
    bool Running = false;
    int Speed = 0;
    bool operator==(const LoadEffects&) const = default;
};

LoadEffects EffectsOf(FormFixture& f)
{
    return {f.C().Form1.Caption(), f.Form.PicturePath(), f.C().Picture2.GetPicture() != nullptr, f.C().Text1.Text(),
        f.C().Timer1.Enabled(), f.C().HScroll2.Value()};
}

// A pan under way, a node list and a speed, for a load to reset.
void StartAPan(FormFixture& f)
{
    f.Form.SetHScroll2(7);
    f.Form.Text1Change("0,0,3\r\n-900,0,3\r\n");
    f.Form.Command1Click();
    f.Form.Timer1Timer();
}

} // namespace

class LoadingTest : public QObject {
    Q_OBJECT
private slots:
    void loadResetsFrameListAndPlayback()
    {
        QTemporaryDir dir;
        const std::string name = WritePicture(dir, "照片 'one\".png", 100, 80);
        InDirectory f(dir);
        QCOMPARE(f.C().Dir1.Path(), dir.path().toStdString());
        QCOMPARE(f.C().File1.Path(), dir.path().toStdString());
        f.Form.SetHScroll1(500);
        f.Form.SetHScroll2(7);
        f.Form.Text1Change("0,0,3\r\n-900,0,3\r\n");
        f.Form.Command1Click();
        f.Form.Timer1Timer();
        QVERIFY(f.C().Timer1.Enabled());

        f.Form.File1Click(name);

        const std::string path = dir.path().toStdString() + "/" + name;
        QCOMPARE(f.Form.PicturePath(), path);
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + path);
        QVERIFY(f.C().Picture2.GetPicture() != nullptr);
        QCOMPARE(f.C().Picture2.Width(), 1500.0f);
        QCOMPARE(f.C().Picture2.Height(), 1200.0f);
        QCOMPARE(f.C().Picture2.Left(), 0.0f);
        QCOMPARE(f.C().Picture2.Top(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        QCOMPARE(f.C().VScroll1.Value(), 0);
        QCOMPARE(f.C().Text1.Text(), std::string());
        QVERIFY(!f.C().Timer1.Enabled());
        QCOMPARE(f.C().Command1.Caption(), std::string("开始"));
        QCOMPARE(f.C().HScroll2.Value(), 3);
        QCOMPARE(f.C().Label1.Caption(), std::string("设置速度为：3"));
        QVERIFY(f.C().Image1.Visible());
        // The marker moved with the horizontal panning back to 0 only.
        QCOMPARE(f.C().Image1.Left(), 4320.0f - 75);
    }

    // A load handed back later is applied as one that finishes at once, once
    // it is back: until then the pan, the node list and the caption stay.
    // A second click supersedes the first: the first one's result, whenever
    // it comes, changes nothing.
    void laterLoadIsAppliedUnlessSuperseded_data()
    {
        QTest::addColumn<bool>("firstBackFirst");
        QTest::newRow("first back first") << true;
        QTest::newRow("first back last") << false;
    }
    void laterLoadIsAppliedUnlessSuperseded()
    {
        QFETCH(bool, firstBackFirst);
        QTemporaryDir dir;
        const std::string first = WritePicture(dir, "first.png", 100, 80);
        const std::string second = WriteFile(dir, "second.jpg", pictures::Encode(pictures::Pattern(40, 30), "jpeg"));
        InDirectory f(dir);
        HeldLoads loads;
        f.Form.SetLoadStarter(loads);
        StartAPan(f);
        const LoadEffects before = EffectsOf(f);

        f.Form.File1Click(first);
        f.Form.File1Click(second);
        QCOMPARE(loads.Asked->size(), std::size_t {2});
        QVERIFY(f.Form.LoadPending());
        QVERIFY(EffectsOf(f) == before);
        f.Form.Timer1Timer(); // the pan goes on meanwhile
        QVERIFY(f.C().Timer1.Enabled());

        const LoadResult late = RunLoad(DecodeHolderPicture, loads.Asked->at(0));
        const LoadResult latest = RunLoad(DecodeHolderPicture, loads.Asked->at(1));
        QVERIFY(late.Picture && latest.Picture);
        if (firstBackFirst) {
            const LoadEffects meanwhile = EffectsOf(f);
            f.Form.PictureLoaded(late);
            QVERIFY(EffectsOf(f) == meanwhile);
            QVERIFY(f.C().Picture2.GetPicture() == nullptr);
            QVERIFY(f.C().Timer1.Enabled());
            QVERIFY(f.Form.LoadPending());
        }
        f.Form.PictureLoaded(latest);
        if (!firstBackFirst)
            f.Form.PictureLoaded(late);
        const std::string path = dir.path().toStdString() + "/" + second;
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + path);
        QCOMPARE(f.Form.PicturePath(), path);
        QVERIFY(f.C().Picture2.GetPicture() == latest.Picture);
        QCOMPARE(f.C().Text1.Text(), std::string());
        QVERIFY(!f.C().Timer1.Enabled());
        QCOMPARE(f.C().HScroll2.Value(), 3);
        QVERIFY(!f.Form.LoadPending());
    }

    // A load that finishes at once through a starter has every effect a load
    // on the form's own thread has, a refused one included; so does the same
    // load handed back later.
    void loadThroughAStarterBehavesAsToday_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("loads") << pictures::Encode(pictures::Pattern(40, 30), "png");
        const QByteArray jpeg = pictures::Encode(pictures::Pattern(40, 30), "jpeg");
        QTest::newRow("cut short") << jpeg.left(jpeg.size() / 2);
        QTest::newRow("too large") << pictures::PngDeclaring(100000, 100000);
    }
    void loadThroughAStarterBehavesAsToday()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const std::string name = WriteFile(dir, "x.png", bytes);
        InDirectory today(dir);
        InDirectory atOnce(dir);
        InDirectory later(dir);
        atOnce.Form.SetLoadStarter([](const LoadRequest& r) { return RunLoad(DecodeHolderPicture, r); });
        HeldLoads held;
        later.Form.SetLoadStarter(held);
        for (FormFixture* f : {static_cast<FormFixture*>(&today), static_cast<FormFixture*>(&atOnce),
                 static_cast<FormFixture*>(&later)}) {
            StartAPan(*f);
            f->Form.File1Click(name);
        }
        QVERIFY(!atOnce.Form.LoadPending());
        QCOMPARE(held.Asked->size(), std::size_t {1});
        later.Form.PictureLoaded(RunLoad(DecodeHolderPicture, held.Asked->front()));
        const LoadEffects expected = EffectsOf(today);
        QVERIFY(EffectsOf(atOnce) == expected);
        QVERIFY(EffectsOf(later) == expected);
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("holderWidth");
        QTest::addColumn<float>("holderHeight");
        QTest::newRow("2000 x 1000") << 2000 << 1000 << 18570.0f << 15000.0f;
        QTest::newRow("at the limits") << 1367 << 1468 << 20505.0f << 22020.0f;
        QTest::newRow("one past each") << 1368 << 1469 << 18570.0f << 17910.0f;
        QTest::newRow("1300 wide and 1400 high, both under their limits") << 1300 << 1400 << 19500.0f << 21000.0f;
        QTest::newRow("1400 wide is cut to 1238") << 1400 << 1000 << 18570.0f << 15000.0f;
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

    // With Check1 checked a picture the holder would cut is scaled down,
    // keeping its aspect, to the largest size within 1238 x 1194 pixels,
    // each side rounded (halves up) and at least 1; one that fits is held
    // as it is. Width and height of the holder are in twips.
    void largePictureShownWhole_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("held");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits: at both limits") << QSize(1367, 1468) << QSize(1367, 1468) << 1.0;
        QTest::newRow("too wide by one pixel") << QSize(1368, 100) << QSize(1238, 90) << 1238.0 / 1368;
        QTest::newRow("too wide") << QSize(2000, 1000) << QSize(1238, 619) << 0.619;
        QTest::newRow("too high") << QSize(1000, 3000) << QSize(398, 1194) << 0.398;
        QTest::newRow("both, the width meets the box first") << QSize(3000, 2000) << QSize(1238, 825) << 1238.0 / 3000;
        QTest::newRow("both, the height meets the box first") << QSize(1400, 1500) << QSize(1114, 1194) << 0.796;
        QTest::newRow("panorama one pixel high") << QSize(5000, 1) << QSize(1238, 1) << 1238.0 / 5000;
        QTest::newRow("one pixel wide and very high") << QSize(1, 3000) << QSize(1, 1194) << 0.398;
    }
    void largePictureShownWhole()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, held);
        QFETCH(double, scale);
        QTemporaryDir dir;
        InDirectory f(dir);
        f.Form.Text1Change("0,0,3\r\n-900,0,3\r\n");
        f.Form.SetHScroll1(500);
        f.Form.Check1Click(true);

        f.Form.File1Click(WritePicture(dir, "wide.png", picture.width(), picture.height()));

        const PictureHandle loaded = f.C().Picture2.GetPicture();
        QVERIFY(loaded != nullptr);
        QCOMPARE(loaded->FullWidth, picture.width());
        QCOMPARE(loaded->FullHeight, picture.height());
        QCOMPARE(QSize(loaded->Width, loaded->Height), held);
        QCOMPARE(loaded->Fitted, held != picture);
        // The factor of the side that meets the box (the other side is rounded).
        const double fitted = held.width() == 1238 ? loaded->ScaleX() : loaded->ScaleY();
        QVERIFY2(std::abs(fitted - scale) < 1e-9, qPrintable(QString::number(fitted, 'g', 12)));
        QCOMPARE(f.C().Picture2.Width(), static_cast<float>(held.width() * 15));
        QCOMPARE(f.C().Picture2.Height(), static_cast<float>(held.height() * 15));
        // The scaled picture shows the file's colour throughout.
        QCOMPARE(loaded->Pixels.front(), qRgb(200, 100, 50));
        QCOMPARE(loaded->Pixels.back(), qRgb(200, 100, 50));
        // The rest of the load is as without the box.
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + dir.path().toStdString() + "/wide.png");
        QCOMPARE(f.C().Picture2.Left(), 0.0f);
        QCOMPARE(f.C().Picture2.Top(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        QCOMPARE(f.C().Text1.Text(), std::string());
        QCOMPARE(f.C().HScroll2.Value(), 3);
        QVERIFY(f.C().Image1.Visible());
    }

    // The box is read by each load: changing it leaves the loaded picture.
    void checkBoxAppliesFromTheNextLoad()
    {
        QTemporaryDir dir;
        InDirectory f(dir);
        QVERIFY(!f.C().Check1.Value());
        const std::string name = WritePicture(dir, "wide.png", 2000, 1000);
        f.Form.File1Click(name);
        const PictureHandle cut = f.C().Picture2.GetPicture();
        QCOMPARE(cut->Width, 1238);
        QVERIFY(!cut->Fitted);

        f.Form.Check1Click(true);
        QCOMPARE(f.C().Picture2.GetPicture(), cut);
        QCOMPARE(f.C().Picture2.Width(), 18570.0f);
        f.Form.File1Click(name);
        QVERIFY(f.C().Picture2.GetPicture()->Fitted);
        QCOMPARE(f.C().Picture2.Height(), 619.0f * 15);

        f.Form.Check1Click(false);
        f.Form.File1Click(name);
        QVERIFY(!f.C().Picture2.GetPicture()->Fitted);
        QCOMPARE(f.C().Picture2.Height(), 15000.0f);
    }

    // A picture of black and white stripes one pixel wide, shown whole at a
    // quarter of its size, is flat mid-grey: the holder's pixels are averaged
    // over the area each one covers, not sampled.
    void stripesShownAtAQuarterAreFlatGrey()
    {
        QTemporaryDir dir;
        QImage stripes(4952, 8, QImage::Format_Grayscale8);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.scanLine(y)[x] = x % 2 ? 255 : 0;
        QVERIFY(stripes.save(dir.filePath("stripes.png"), "PNG"));
        InDirectory f(dir);
        f.Form.Check1Click(true);

        f.Form.File1Click("stripes.png");

        const PictureHandle loaded = f.C().Picture2.GetPicture();
        QCOMPARE(loaded->ScaleX(), 0.25);
        QCOMPARE(loaded->ScaleY(), 0.25);
        QCOMPARE(QSize(loaded->Width, loaded->Height), QSize(1238, 2));
        for (const std::uint32_t p : loaded->Pixels)
            QVERIFY2(std::abs(qRed(p) - 128) <= 1 && std::abs(qGreen(p) - 128) <= 1 && std::abs(qBlue(p) - 128) <= 1,
                qPrintable(QString::number(p, 16)));
    }

    // Each kind of file the list shows loads through the handler with the
    // real decoder: the holder takes the upright picture's size and shows its
    // pixels, and the caption says it loaded. A JPEG's pixels are expected as
    // Qt decodes the same JPEG without any orientation, turned by the test.
    void eachKindOfPictureLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("upright");
        const QByteArray jpeg = pictures::Encode(pictures::Pattern(48, 36), "JPEG", 90);
        QTest::newRow("JPEG") << "photo.jpg" << jpeg << QImage::fromData(jpeg, "JPEG");
        const QImage bmp = pictures::Pattern(50, 20);
        QTest::newRow("BMP") << "drawing.bmp" << pictures::Encode(bmp, "BMP") << bmp;
        const QImage gif = pictures::IndexedPattern(33, 21);
        QTest::newRow("GIF first frame") << "anim.gif" << pictures::Gif({gif, pictures::IndexedPattern(33, 21, 7)})
                                         << gif;
        const QImage png = pictures::Pattern(64, 48);
        QTest::newRow("PNG") << "shot.png" << pictures::Encode(png, "PNG") << png;
        // Stored 40 x 30; orientation 6 turns it a quarter clockwise to 30 x 40.
        const QByteArray stored = pictures::Encode(pictures::Pattern(40, 30), "JPEG", 90);
        QTest::newRow("JPEG turned by EXIF orientation 6")
            << "phone.JPG" << pictures::WithExifOrientation(stored, 6)
            << QImage::fromData(stored, "JPEG").transformed(QTransform().rotate(90));
    }
    void eachKindOfPictureLoads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QImage, upright);
        QVERIFY(!upright.isNull());
        QTemporaryDir dir;
        InDirectory f(dir);
        f.Form.SetHScroll1(500);

        f.Form.File1Click(WriteFile(dir, name, file));

        const std::string path = dir.path().toStdString() + "/" + name.toStdString();
        QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + path);
        const PictureHandle picture = f.C().Picture2.GetPicture();
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->FullWidth, upright.width());
        QCOMPARE(picture->FullHeight, upright.height());
        QCOMPARE(f.C().Picture2.Width(), static_cast<float>(upright.width() * 15));
        QCOMPARE(f.C().Picture2.Height(), static_cast<float>(upright.height() * 15));
        QCOMPARE(f.C().Picture2.Left(), 0.0f);
        QCOMPARE(f.C().HScroll1.Value(), 0);
        const QImage shown = ImageOf(*picture);
        QCOMPARE(shown.size(), upright.size());
        QCOMPARE(MeanDifference(shown, upright), 0.0);
    }

    // A phone's HEIC, a web WebP and a scanner's 16-bit TIFF, larger than the
    // holder: the file list shows them beside today's kinds, and each loads
    // by a click, shown whole with the box checked.
    void newKindsAreListedAndShownWhole()
    {
        QTemporaryDir dir;
        QImage photo(1600, 1000, QImage::Format_RGB32);
        photo.fill(QColor(200, 100, 50));
        const QStringList made {pictures::ConvertedByVips(photo, dir.path(), "phone.heic[Q=90]"),
            pictures::ConvertedByVips(photo, dir.path(), "web.webp[Q=90]"),
            pictures::ConvertedByVips(photo.convertToFormat(QImage::Format_RGBX64), dir.path(), "scan.tif")};
        for (const QString& path : made)
            QVERIFY2(!path.isEmpty(), "libvips made the file");
        for (const QString& path : made)
            QFile::remove(dir.filePath("source-of-" + QFileInfo(path).fileName() + ".png"));
        WritePicture(dir, "today.png", 20, 10);
        WriteFile(dir, "notes.txt", "not a picture");
        InDirectory f(dir);
        QCOMPARE(f.C().File1.Names(),
            (std::vector<std::string> {"phone.heic", "scan.tif", "today.png", "web.webp"}));
        f.Form.Check1Click(true);

        for (const char* name : {"phone.heic", "web.webp", "scan.tif"}) {
            f.Form.File1Click(name);
            QCOMPARE(f.C().Form1.Caption(), "已装载文件：" + dir.path().toStdString() + "/" + name);
            const PictureHandle loaded = f.C().Picture2.GetPicture();
            QVERIFY(loaded != nullptr);
            QCOMPARE(QSize(loaded->FullWidth, loaded->FullHeight), QSize(1600, 1000));
            QVERIFY(loaded->Fitted);
            QCOMPARE(QSize(loaded->Width, loaded->Height), QSize(1238, 774));
            QImage expected(1238, 774, QImage::Format_RGB32);
            expected.fill(QColor(200, 100, 50));
            const double difference = MeanDifference(ImageOf(*loaded), expected);
            QVERIFY2(difference < 2, qPrintable(QString::number(difference)));
        }
    }

    // A file that cannot be decoded leaves everything but the caption, which
    // says that it could not be loaded.
    void undecodableFileChangesNothingElse()
    {
        QTemporaryDir dir;
        InDirectory f(dir);
        f.Form.File1Click(WritePicture(dir, "good.png", 40, 30));
        f.Form.SetHScroll1(900);
        f.Form.Text1Change("0,0,3\r\n-60,0,3\r\n");
        f.Form.Command1Click();
        QFile corrupt(dir.filePath("bad.jpg"));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("\xFF\xD8\xFF\xE0 this is not a picture");
        corrupt.close();
        const auto picture = f.C().Picture2.GetPicture();
        const float left = f.C().Picture2.Left();
        const float markerLeft = f.C().Image1.Left();

        f.Form.File1Click("bad.jpg");

        QCOMPARE(f.C().Form1.Caption(), "无法装载文件：" + dir.path().toStdString() + "/bad.jpg（文件不完整）");
        QCOMPARE(f.C().Picture2.GetPicture(), picture);
        QCOMPARE(f.C().Picture2.Width(), 600.0f);
        QCOMPARE(f.C().Picture2.Left(), left);
        QCOMPARE(f.C().Image1.Left(), markerLeft);
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n-60,0,3\r\n"));
        QVERIFY(f.C().Timer1.Enabled());
        QCOMPARE(f.C().Command1.Caption(), std::string("结束"));
        QVERIFY(!f.C().Image1.Visible());

        f.Form.File1Click("missing.png");
        QCOMPARE(f.C().Picture2.GetPicture(), picture);
    }

    // The caption of a refused file names it and says why, in plain words.
    void refusedFileCaptionGivesTheReason_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: nothing at the path
        QTest::addColumn<bool>("folder"); // a folder with the file's name
        QTest::addColumn<QString>("reason");
        const QByteArray png = pictures::Encode(pictures::Pattern(40, 30), "png");
        const QByteArray jpeg = pictures::Encode(pictures::Pattern(40, 30), "jpeg");
        QTest::newRow("missing") << QByteArray() << false << "（找不到文件）";
        QTest::newRow("a folder") << QByteArray() << true << "（不是图像文件：是文件夹）";
        QTest::newRow("text") << QByteArray("plain text, not a picture") << false << "（不是支持的图像格式）";
        QTest::newRow("cut short") << jpeg.left(jpeg.size() / 2) << false << "（文件不完整）";
        QByteArray header = png;
        header[11] = '\x0E'; // the header chunk's length made wrong
        QTest::newRow("damaged header") << header << false << "（文件已损坏）";
        QTest::newRow("too large") << pictures::PngDeclaring(100000, 100000) << false
                                   << "（图像过大，最大16384 × 16384像素）";
        // Within the sides, but decoded whole it needs more memory than a
        // decode may take: the memory is named, not the sides.
        QTest::newRow("too large for memory") << pictures::PngDeclaring(6000, 6000, 16, true) << false << "（内存不足）";
    }
    void refusedFileCaptionGivesTheReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        InDirectory f(dir);
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir("x.png"));
        else if (!bytes.isEmpty())
            WriteFile(dir, "x.png", bytes);
        f.Form.File1Click("x.png");
        QCOMPARE(QString::fromStdString(f.C().Form1.Caption()), "无法装载文件：" + dir.filePath("x.png") + reason);
        QVERIFY(!f.C().Picture2.GetPicture());
    }

    // A path given to the window (a command-line argument, a drop) that holds
    // no file is named for what it is, never opened: a pipe without a writer
    // would block the window, a device would never end. A picture loaded
    // before stays.
    void notAFileIsNamed_data()
    {
        QTest::addColumn<QString>("make"); // what to make in a fresh folder, or an absolute path
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "（不是图像文件：是文件夹）";
        QTest::newRow("a link to a folder") << "link to folder"
                                            << "（不是图像文件：是文件夹）";
        QTest::newRow("a pipe") << "fifo"
                                << "（不是图像文件：是管道）";
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "（不是图像文件：是设备）";
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "（不是图像文件：是设备）";
    }
    void notAFileIsNamed()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        InDirectory f(dir);
        f.Form.File1Click(WritePicture(dir, "good.png", 40, 30));
        const auto loaded = f.C().Picture2.GetPicture();
        QVERIFY(loaded);
        QString path = dir.filePath("x.png");
        const QByteArray bytes = QFile::encodeName(path);
        if (make == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("x.png"));
        } else if (make == "link to folder") {
            QVERIFY(QDir(dir.path()).mkdir("album"));
            QVERIFY(QFile::link(dir.filePath("album"), path));
        } else if (make == "fifo") {
            QVERIFY(::mkfifo(bytes.constData(), 0600) == 0);
        } else {
            path = make;
        }

        f.Form.OpenPicture(path.toStdString());

        QCOMPARE(QString::fromStdString(f.C().Form1.Caption()), "无法装载文件：" + path + reason);
        QCOMPARE(f.C().Picture2.GetPicture(), loaded);
    }

    void pathJoinsWithOneSeparator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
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
        FormFixture f(decoder, "/");
        f.Form.PickDirectory(directory.toStdString());
        f.Form.File1Click("a.png");
        QCOMPARE(decoder.Paths->back(), expected.toStdString());
        QCOMPARE(f.C().File1.Path(), directory.toStdString());
    }

    // A picture named from outside loads as a click on it in the file list:
    // the lists move to its folder and pick it. A picture that cannot be
    // loaded fails as a click would; a folder that does not exist leaves the
    // lists where they are.
    void openPictureLoadsAsAClickWould_data()
    {
        QTest::addColumn<QString>("given"); // relative to the start directory
        QTest::addColumn<QString>("folder"); // where the lists go, relative; "=" for where they were
        QTest::addColumn<QString>("name"); // the file picked
        QTest::addColumn<bool>("loads");
        QTest::newRow("in the start directory") << "top.png"
                                                << ""
                                                << "top.png" << true;
        QTest::newRow("in a sub-folder") << "album/in album.png"
                                         << "album"
                                         << "in album.png" << true;
        QTest::newRow("through ..") << "album/../album/in album.png"
                                    << "album"
                                    << "in album.png" << true;
        QTest::newRow("not a picture") << "album/notes.png"
                                       << "album"
                                       << "notes.png" << false;
        QTest::newRow("missing file") << "album/gone.png"
                                      << "album"
                                      << "gone.png" << false;
        QTest::newRow("missing folder") << "nowhere/a.png"
                                        << "="
                                        << "" << false;
        QTest::newRow("a folder") << "album"
                                  << ""
                                  << "album" << false;
    }
    void openPictureLoadsAsAClickWould()
    {
        QFETCH(QString, given);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("album"));
        WritePicture(dir, "top.png", 30, 20);
        WritePicture(dir, "album/in album.png", 40, 30);
        WriteFile(dir, "album/notes.png", "not a picture");
        const std::string root = dir.path().toStdString();
        InDirectory f(dir);
        f.Form.Text1Change("0,0,3\r\n");

        f.Form.OpenPicture(given.toStdString());

        const std::string expectedFolder = folder == "=" ? root
            : folder.isEmpty()                           ? root
                                                         : root + "/" + folder.toStdString();
        const std::string path = AbsolutePath(given.toStdString(), root);
        QCOMPARE(f.C().Dir1.Path(), expectedFolder);
        QCOMPARE(f.C().File1.Path(), expectedFolder);
        QCOMPARE(f.C().File1.FileName(), name.toStdString());
        QCOMPARE(f.Form.PicturePath(), path);
        // A failed load's caption ends with the reason in brackets.
        const std::string caption = f.C().Form1.Caption();
        QVERIFY2(loads ? caption == "已装载文件：" + path : caption.starts_with("无法装载文件：" + path + "（"),
            caption.c_str());
        QCOMPARE(bool(f.C().Picture2.GetPicture()), loads);
        QCOMPARE(f.C().Text1.Text(), std::string(loads ? "" : "0,0,3\r\n"));
        if (loads) // the file list shows the picture, whatever it showed before
            QVERIFY(std::find(f.C().File1.Names().begin(), f.C().File1.Names().end(), name.toStdString())
                != f.C().File1.Names().end());
    }

    // The lists read their folder again when it changes on disk; what was
    // picked and loaded stays. A change elsewhere reads nothing.
    void folderChangeRefreshesTheLists()
    {
        QTemporaryDir dir;
        WritePicture(dir, "b.png", 30, 20);
        InDirectory f(dir);
        f.Form.File1Click("b.png");
        const auto picture = f.C().Picture2.GetPicture();
        QCOMPARE(f.C().File1.Names(), std::vector<std::string> {"b.png"});

        WritePicture(dir, "a.png", 30, 20);
        QVERIFY(QDir(dir.path()).mkdir("new"));
        f.Form.FolderChanged(dir.path().toStdString() + "/elsewhere");
        QCOMPARE(f.C().File1.Names(), std::vector<std::string> {"b.png"});
        f.Form.FolderChanged(dir.path().toStdString());
        QCOMPARE(f.C().File1.Names(), (std::vector<std::string> {"a.png", "b.png"}));
        QCOMPARE(f.C().Dir1.Children(), std::vector<std::string> {dir.path().toStdString() + "/new"});

        QVERIFY(QFile::remove(dir.filePath("b.png")));
        f.Form.FolderChanged(dir.path().toStdString());
        QCOMPARE(f.C().File1.Names(), std::vector<std::string> {"a.png"});
        QCOMPARE(f.C().File1.FileName(), std::string("b.png"));
        QCOMPARE(f.C().Dir1.Path(), dir.path().toStdString());
        QCOMPARE(f.C().Picture2.GetPicture(), picture);
        QCOMPARE(f.Form.PicturePath(), dir.path().toStdString() + "/b.png");
    }

    // The volumes change the drives offered; the drive picked stays.
    void volumesChangeTheDrives()
    {
        QTemporaryDir dir;
        InDirectory f(dir);
        const std::string drive = f.C().Drive1.Path();
        f.Form.VolumesChanged({{"/dev/sdz1", "/media/me/NEW"}});
        QCOMPARE(f.C().Drive1.Drives(), (std::vector<std::string> {"/", "/media/me/NEW"}));
        QCOMPARE(f.C().Drive1.Path(), drive);
        f.Form.PickDrive("/media/me/NEW");
        QCOMPARE(f.C().Dir1.Path(), std::string("/media/me/NEW"));
    }

    // A second load with both bars already at 0 runs no panning, so the
    // marker keeps its place within the holder.
    void secondLoadLeavesTheMarker()
    {
        RecordingDecoder decoder;
        FormFixture f(decoder, "/");
        f.Form.File1Click("a.png");
        f.Form.OptionClick(0);
        const float markerLeft = f.C().Image1.Left();
        QCOMPARE(markerLeft, 2400.0f - 75);
        f.Form.Command1Click();
        f.Form.File1Click("b.png");
        QVERIFY(f.C().Image1.Visible());
        QCOMPARE(f.C().Image1.Left(), markerLeft);
    }
};

QTEST_GUILESS_MAIN(LoadingTest)
#include "test_loading.moc"
