// The videos of a table of node lists stay the same, pixel for pixel: each
// case is rendered by lumivex-render to PNG frames, and every frame's pixels
// are hashed and compared with the hashes kept in golden_frames.txt, which
// were recorded from an earlier build. Set LUMIVEX_RECORD_GOLDEN=1 to write
// the file anew from this build (see docs/development.md).
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Pictures made here rather than kept as files: every one is built from
// integer arithmetic, so its pixels are the same on every machine.
QImage Squares(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = ((x / 5) + (y / 5)) % 2 == 0 ? 50 : 200;
            image.setPixel(x, y, qRgb(v, v * 4 / 5 + (x * 50) / width, v * 4 / 5 + (y * 50) / height));
        }
    return image;
}

// A large picture with detail at every scale, for the videos drawn from the
// picture file's own pixels.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fine = ((x / 3) ^ (y / 3)) & 1 ? 40 : 0;
            const int coarse = ((x / 97) + (y / 61)) % 3 * 50;
            image.setPixel(x, y, qRgb(60 + coarse + fine, (x * 200) / width + fine, (y * 200) / height + coarse / 2));
        }
    return image;
}

struct Case {
    const char* Name;
    QString Picture; // a name in the scratch folder, or a path
    const char* Nodes;
    QStringList Options;
};

QString SamplePath(const char* name)
{
    return QStringLiteral(LUMIVEX_SOURCE_DIR "/assets/sample/") + QLatin1String(name);
}

QList<Case> Cases()
{
    return {
        {"sample pan", SamplePath("landscape.jpg"), nullptr, {"--fps", "25"}},
        {"diagonal at 400x300", "squares.png", "0,0,10\r\n-4500,-3000,8\r\n-1500,-4200,10\r\n",
            {"--frame", "400x300"}},
        {"long panorama, high mode, 320x240", "panorama.png", "0,0,10\r\n-13200,-150,10\r\n-12000,0,6\r\n",
            {"--frame", "320x240", "--high"}},
        {"ends early at a zero speed", "squares.png", "0,0,10\r\n-600,-300,0\r\n-900,-300,10\r\n",
            {"--frame", "320x240"}},
        {"fitted photo at 1280x720", "photo.png", "0,0,10\r\n-900,-450,10\r\n-300,-1200,10\r\n",
            {"--frame", "576x324", "--size", "1280x720", "--fit", "--fps", "25"}},
        {"fitted photo at 1440x1080", "photo.png", "-150,-150,10\r\n-1050,-600,9\r\n",
            {"--frame", "576x432", "--size", "1440x1080", "--fit", "--fps", "25"}},
    };
}

QByteArray PixelHash(const QImage& frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3));
    return hash.result().toHex();
}

// One case's record: "exit N" and then one hash per frame, with the size.
QStringList Render(const Case& c, const QTemporaryDir& dir)
{
    const QString frames = dir.filePath(QString::fromLatin1(c.Name).replace(' ', '_'));
    QStringList args {c.Picture.startsWith('/') ? c.Picture : dir.filePath(c.Picture)};
    if (c.Nodes) {
        const QString nodes = frames + ".txt";
        QFile file(nodes);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.Nodes) < 0)
            return {"cannot write the node list"};
        args << nodes;
    } else {
        args << SamplePath("nodes.txt");
    }
    args << frames << c.Options << "--quiet";
    QProcess process;
    process.start(QStringLiteral(LUMIVEX_RENDER), args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return {"did not finish"};
    QStringList record {QStringLiteral("exit %1").arg(process.exitCode())};
    const QStringList names = QDir(frames).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QImage frame(QDir(frames).filePath(name));
        record << QStringLiteral("%1 %2x%3 %4")
                      .arg(name)
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(QString::fromLatin1(PixelHash(frame)));
    }
    return record;
}

const QString GoldenFile = QStringLiteral(LUMIVEX_SOURCE_DIR "/tests/golden/golden_frames.txt");

// The file: a line "== NAME" before each case's record.
QMap<QString, QStringList> ReadGolden()
{
    QMap<QString, QStringList> golden;
    QFile file(GoldenFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return golden;
    QString current;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("== "))
            current = QString::fromUtf8(line.mid(3));
        else if (!line.isEmpty())
            golden[current] << QString::fromUtf8(line);
    }
    return golden;
}

} // namespace

class GoldenFramesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(Squares(700, 500).save(dir_.filePath("squares.png")));
        QVERIFY(Squares(1200, 240).save(dir_.filePath("panorama.png")));
        QVERIFY(Photo(2400, 1800).save(dir_.filePath("photo.png")));
    }

    void framesAreThoseRecorded_data()
    {
        QTest::addColumn<int>("index");
        const QList<Case> cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].Name) << i;
    }
    void framesAreThoseRecorded()
    {
        QFETCH(int, index);
        const Case c = Cases()[index];
        const QStringList record = Render(c, dir_);
        QVERIFY2(record.size() > 2, qPrintable(record.join('\n')));
        if (qEnvironmentVariableIsSet("LUMIVEX_RECORD_GOLDEN")) {
            recorded_ << "== " + QString::fromLatin1(c.Name) << record;
            return;
        }
        const QStringList golden = ReadGolden().value(QString::fromLatin1(c.Name));
        QVERIFY2(!golden.isEmpty(), "no record of this case in golden_frames.txt");
        QCOMPARE(record.first(), golden.first());
        for (qsizetype i = 1; i < std::min(record.size(), golden.size()); ++i)
            QVERIFY2(record[i] == golden[i],
                qPrintable(QStringLiteral("first differing frame:\n  now:      %1\n  recorded: %2").arg(record[i], golden[i])));
        QCOMPARE(record.size(), golden.size());
    }

    void cleanupTestCase()
    {
        if (recorded_.isEmpty())
            return;
        QFile file(GoldenFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((recorded_.join('\n') + '\n').toUtf8());
        qInfo("recorded %s", qPrintable(GoldenFile));
    }

private:
    QTemporaryDir dir_;
    QStringList recorded_;
};

QTEST_GUILESS_MAIN(GoldenFramesTest)
#include "test_golden_frames.moc"
