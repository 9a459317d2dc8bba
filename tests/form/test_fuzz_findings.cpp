// Inputs that the fuzzers found breaking the program, kept as regular cases
// of the loading path: each must be refused and leave the window as it was.
// The faults showed under the sanitizers (scripts/test.sh runs this test in
// that build too).

#include "FormFixture.h"
#include "form/LoadOutcome.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivex;
using namespace lumivex::evidence;
using namespace lumivex::testing;

class FuzzFindingsTest : public QObject {
    Q_OBJECT
private slots:
    void refusedAndWindowUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // A bitmap header declaring 2136833919 x 2139062143 pixels: the
        // working memory estimated from them overflowed a 64-bit integer.
        const QByteArray enormousBmp = QByteArray::fromHex("424d6600007f7f7f7f7f7f5d7f7f7f7f"
                                                           "5d7f7f7f5d7f7f7f7f7f7f7f7f5d7f7f7f7f");
        QTest::newRow("BMP of enormous declared size") << "enormous.bmp" << enormousBmp;
    }

    void refusedAndWindowUnchanged()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QImage known(40, 30, QImage::Format_RGB32);
        known.fill(0xFF336699u);
        QVERIFY(known.save(dir.filePath("known.png"), "PNG"));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        FormFixture f(DecodeHolderPicture, dir.path().toStdString());
        f.Form.File1Click("known.png");
        QVERIFY(f.C().Picture2.GetPicture() != nullptr);
        f.Form.SetHScroll1(4000);
        f.Form.Text1Change("0,0,3\r\n-300,-150,5\r\n");
        f.Form.Command1Click();
        const FormSnapshot before(f.Form);

        f.Form.File1Click(name.toStdString());

        const LoadOutcome outcome = JudgeLoad(before, f.Form);
        QVERIFY2(outcome.Problem.empty(), outcome.Problem.c_str());
        QVERIFY(!outcome.Loaded);
    }
};

QTEST_GUILESS_MAIN(FuzzFindingsTest)
#include "test_fuzz_findings.moc"
