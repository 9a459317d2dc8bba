// The dialog's choices become a request in one place (ApplyChoice), tested
// here without a widget.

#include "ExportFixture.h"
#include "export/ExportChoice.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace lumivex;
using lumivex::testing::ExportFixture;

class ExportChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void choiceBecomesRequest_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("music");
        QTest::addColumn<bool>("keepsQualityAndMusic");
        QTest::newRow("mp4 with music") << static_cast<int>(OutputFormat::Mp4) << true << true;
        QTest::newRow("mp4 without music") << static_cast<int>(OutputFormat::Mp4) << false << true;
        QTest::newRow("gif drops quality and music") << static_cast<int>(OutputFormat::Gif) << true << false;
        QTest::newRow("png frames drop quality and music")
            << static_cast<int>(OutputFormat::PngSequence) << true << false;
    }
    void choiceBecomesRequest()
    {
        QFETCH(int, format);
        QFETCH(bool, music);
        QFETCH(bool, keepsQualityAndMusic);
        ExportFixture fixture;
        const ExportRequest before = ExportFixture::RequestFor(fixture.PicturePath, ExportFixture::ShortPan);
        ExportChoice choice;
        choice.OutputPath = fixture.Dir.filePath("out").toStdString();
        choice.Format = static_cast<OutputFormat>(format);
        choice.Fps = 25;
        choice.Size = QSize(640, 480);
        choice.Crf = 30;
        choice.AudioPath = music ? fixture.Dir.filePath("music.m4a").toStdString() : std::string();
        choice.Ease = Easing::Ends;

        const ExportRequest request = ApplyChoice(before, choice);
        QCOMPARE(request.OutputPath, choice.OutputPath);
        QVERIFY(request.Format == choice.Format);
        QCOMPARE(request.Fps, 25);
        QCOMPARE(request.VideoSize, QSize(640, 480));
        QVERIFY(request.Ease == Easing::Ends);
        QCOMPARE(request.Crf.has_value(), keepsQualityAndMusic);
        if (keepsQualityAndMusic)
            QCOMPARE(*request.Crf, 30);
        const bool withMusic = keepsQualityAndMusic && music;
        QCOMPARE(request.AudioPath, withMusic ? choice.AudioPath : std::string());
        // The music is read by the export, so it joins the files never replaced.
        std::vector<std::string> inputs = before.InputPaths;
        if (withMusic)
            inputs.push_back(choice.AudioPath);
        QCOMPARE(request.InputPaths, inputs);
    }

    // An output named as the music file is refused as replacing an input,
    // before the music is read.
    void outputOverMusicIsRefused()
    {
        ExportFixture fixture;
        const std::string music = fixture.Dir.filePath("music.mp4").toStdString();
        QFile file(QString::fromStdString(music));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a sound");
        file.close();
        ExportChoice choice;
        choice.OutputPath = music;
        choice.AudioPath = music;
        const ExportRequest request
            = ApplyChoice(ExportFixture::RequestFor(fixture.PicturePath, ExportFixture::ShortPan), choice);
        const auto problem = request.Validate();
        QVERIFY(problem.has_value());
        QVERIFY(problem->What == ExportProblem::Kind::OutputIsInput);
    }
};

QTEST_GUILESS_MAIN(ExportChoiceTest)
#include "test_export_choice.moc"
