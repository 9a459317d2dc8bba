// No silent crop: a picture handed to the window from outside (the command
// line, the desktop entry, a drop) is loaded with Check1 checked, so it shows
// whole; a load that cuts a picture while the box is cleared shows Label6
// until the next load. A start without a picture keeps the box cleared.
#include "FormFixture.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// The pictures the steps name, by their size in pixels.
struct Sizes {
    const char* Name;
    int Width;
    int Height;
};
constexpr Sizes Pictures[] = {
    {"photo.png", 4000, 3000}, // far beyond both limits
    {"tall.png", 300, 1469}, // one pixel beyond the height limit only
    {"limit.png", 1367, 1468}, // exactly at both limits: not cut
    {"small.png", 200, 150},
};

void WritePictures(const QTemporaryDir& dir)
{
    for (const Sizes& p : Pictures) {
        QImage image(p.Width, p.Height, QImage::Format_RGB32);
        image.fill(QColor(20, 140, 90));
        if (!image.save(dir.filePath(QString::fromLatin1(p.Name)), "PNG"))
            qFatal("cannot write a fixture picture");
    }
    QFile notes(dir.filePath(QStringLiteral("notes.png")));
    if (!notes.open(QIODevice::WriteOnly) || notes.write("no picture") != 10)
        qFatal("cannot write a fixture file");
}

// Runs one step: "pick NAME" (a click in the file list), "open NAME" (a
// picture from outside), "check" or "clear" (Check1).
void Step(FormFixture& f, const QString& step)
{
    const QString verb = step.section(' ', 0, 0);
    const std::string name = step.section(' ', 1).toStdString();
    if (verb == "pick")
        f.Form.File1Click(name);
    else if (verb == "open")
        f.Form.OpenPicture(name);
    else if (verb == "check" || verb == "clear")
        f.Form.Check1Click(verb == "check");
    else
        qFatal("unknown step %s", qPrintable(step));
}

} // namespace

class CutNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndLoads_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("checked"); // Check1 after the steps
        QTest::addColumn<bool>("notice"); // Label6 shown
        QTest::addColumn<QSize>("held"); // the holder's picture, pixels; empty: none

        QTest::newRow("start without a picture") << QStringList {} << false << false << QSize();
        QTest::newRow("start with a large picture: checked, whole")
            << QStringList {"open photo.png"} << true << false << QSize(1238, 929);
        QTest::newRow("a drop after the box was cleared checks it again")
            << QStringList {"pick small.png", "clear", "open photo.png"} << true << false << QSize(1238, 929);
        QTest::newRow("start with a small picture: checked, as it is")
            << QStringList {"open small.png"} << true << false << QSize(200, 150);
        QTest::newRow("a large picture picked with the box cleared is cut")
            << QStringList {"pick photo.png"} << false << true << QSize(1238, 1194);
        QTest::newRow("a cut of the height alone") << QStringList {"pick tall.png"} << false << true << QSize(300, 1194);
        QTest::newRow("at the limits nothing is cut") << QStringList {"pick limit.png"} << false << false
                                                      << QSize(1367, 1468);
        QTest::newRow("checking the box leaves the notice until the next load")
            << QStringList {"pick photo.png", "check"} << true << true << QSize(1238, 1194);
        QTest::newRow("the next load, checked, is whole and ends the notice")
            << QStringList {"pick photo.png", "check", "pick photo.png"} << true << false << QSize(1238, 929);
        QTest::newRow("the next load that fits ends the notice")
            << QStringList {"pick photo.png", "pick small.png"} << false << false << QSize(200, 150);
        QTest::newRow("the next cut load keeps it")
            << QStringList {"pick small.png", "pick tall.png"} << false << true << QSize(300, 1194);
        QTest::newRow("a refused file leaves the cut picture and its notice")
            << QStringList {"pick photo.png", "pick notes.png"} << false << true << QSize(1238, 1194);
        QTest::newRow("a picture from outside after a cut one ends the notice")
            << QStringList {"pick photo.png", "open photo.png"} << true << false << QSize(1238, 929);
    }
    void startsAndLoads()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, checked);
        QFETCH(bool, notice);
        QFETCH(QSize, held);
        QTemporaryDir dir;
        WritePictures(dir);
        FormFixture f(DecodeHolderPicture, dir.path().toStdString());
        QVERIFY(!f.C().Check1.Value());
        QVERIFY(!f.C().Label6.Visible());

        for (const QString& step : steps)
            Step(f, step);

        QCOMPARE(f.C().Check1.Value(), checked);
        QCOMPARE(f.C().Label6.Visible(), notice);
        // The notice's words never change; the box's caption neither.
        QCOMPARE(f.C().Label6.Caption(), std::string(CutNoticeCaption));
        QCOMPARE(f.C().Check1.Caption(), std::string("缩小大图以显示全图"));
        const PictureHandle picture = f.C().Picture2.GetPicture();
        QCOMPARE(picture ? QSize(picture->Width, picture->Height) : QSize(), held);
        if (picture) // the holder shows what is held
            QCOMPARE(f.C().Picture2.Width(), static_cast<float>(held.width() * 15));
    }

    // The box is checked before the load is asked for: a load that runs
    // elsewhere (the window's worker thread) is asked to show the picture
    // whole.
    void pictureFromOutsideIsAskedWhole()
    {
        auto asked = std::make_shared<std::optional<LoadRequest>>();
        FormFixture f(DecodeHolderPicture, "/");
        f.Form.SetLoadStarter([asked](const LoadRequest& request) {
            *asked = request;
            return std::optional<LoadResult>();
        });
        f.Form.OpenPicture("/nowhere/photo.jpg");
        QVERIFY(asked->has_value());
        QVERIFY((*asked)->Large == LargePicture::ShowWhole);
        QVERIFY(f.C().Check1.Value());
    }
};

QTEST_GUILESS_MAIN(CutNoticeTest)
#include "test_form_cut_notice.moc"
