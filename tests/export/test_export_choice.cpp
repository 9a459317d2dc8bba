// The dialog's choices become a request in one place (ApplyChoice), tested
// here without a widget.

#include "ExportFixture.h"
#include "export/ExportChoice.h"
#include "export/ExportTexts.h"

#include <QFile>
#include <QMetaType>
#include <QTest>

#include <algorithm>

using namespace lumivex;
using lumivex::testing::ExportFixture;

Q_DECLARE_METATYPE(std::optional<ExportProblem::Kind>)

class ExportChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // The choice is taken whole; what the format cannot do (a quality or
    // music for a GIF or PNG frames) is Validate's to refuse, as the command
    // line's options are.
    void choiceBecomesRequest_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("music");
        QTest::addColumn<std::optional<ExportProblem::Kind>>("problem");
        using K = ExportProblem::Kind;
        // No such music file: an MP4's music is read when it is checked.
        QTest::newRow("mp4 with music") << static_cast<int>(OutputFormat::Mp4) << true
                                        << std::optional<K>(K::AudioUnreadable);
        QTest::newRow("mp4 without music") << static_cast<int>(OutputFormat::Mp4) << false << std::optional<K>();
        QTest::newRow("gif with a quality")
            << static_cast<int>(OutputFormat::Gif) << false << std::optional<K>(K::CrfNotForFormat);
        QTest::newRow("png frames with a quality")
            << static_cast<int>(OutputFormat::PngSequence) << false << std::optional<K>(K::CrfNotForFormat);
    }
    void choiceBecomesRequest()
    {
        QFETCH(int, format);
        QFETCH(bool, music);
        QFETCH(std::optional<ExportProblem::Kind>, problem);
        ExportFixture fixture;
        const ExportRequest before = ExportFixture::RequestFor(fixture.PicturePath, ExportFixture::ShortPan);
        ExportSettings choice;
        choice.OutputPath = fixture.Dir.filePath("out").toStdString();
        choice.Format = static_cast<OutputFormat>(format);
        choice.Fps = 25;
        choice.VideoSize = QSize(640, 480);
        choice.Crf = 30;
        choice.AudioPath = music ? fixture.Dir.filePath("music.wav").toStdString() : std::string();
        choice.Ease = Easing::Ends;

        const ExportRequest request = ApplyChoice(before, choice);
        QCOMPARE(request.OutputPath, choice.OutputPath);
        QVERIFY(request.Format == choice.Format);
        QCOMPARE(request.Fps, 25);
        QCOMPARE(request.VideoSize, QSize(640, 480));
        QVERIFY(request.Ease == Easing::Ends);
        QCOMPARE(request.Crf, std::optional<int>(30));
        QCOMPARE(request.AudioPath, choice.AudioPath);
        // The music is read by the export, so it joins the files never replaced.
        std::vector<std::string> inputs = before.InputPaths;
        if (music)
            inputs.push_back(choice.AudioPath);
        QCOMPARE(request.InputPaths, inputs);
        const auto found = request.Validate();
        QCOMPARE(found ? std::optional(found->What) : std::nullopt, problem);
    }

    // No size asked: the frame's own, and for a video file of the upright
    // frame (243 pixels wide) the even size nearest it, as the dialog offers
    // and the README's one-liner for an upright reel expects.
    void frameWithAnOddSideGetsEvenSides_data()
    {
        QTest::addColumn<int>("frame"); // index into FrameSizes
        QTest::addColumn<QString>("output");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("video"); // empty: the frame's own
        QTest::newRow("upright mp4") << 4 << "reel.mp4" << QSize() << QSize(242, 430);
        QTest::newRow("upright webm") << 4 << "reel.webm" << QSize() << QSize(242, 430);
        QTest::newRow("upright gif keeps 243") << 4 << "reel.gif" << QSize() << QSize();
        QTest::newRow("upright mp4, size asked") << 4 << "reel.mp4" << QSize(1080, 1920) << QSize(1080, 1920);
        QTest::newRow("landscape mp4") << 3 << "pan.mp4" << QSize() << QSize();
    }
    void frameWithAnOddSideGetsEvenSides()
    {
        QFETCH(int, frame);
        QFETCH(QString, output);
        QFETCH(QSize, asked);
        QFETCH(QSize, video);
        ExportFixture fixture;
        ExportRequest before = ExportFixture::RequestFor(fixture.PicturePath, ExportFixture::ShortPan);
        before.SetFrameSize(frame);
        ExportSettings choice;
        choice.OutputPath = fixture.Dir.filePath(output).toStdString();
        choice.VideoSize = asked;
        const ExportRequest request = ApplyChoice(before, choice);
        QCOMPARE(request.VideoSize, video);
        const auto problem = request.Validate();
        QVERIFY2(!problem, problem ? EnglishText(*problem).c_str() : "");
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
        ExportSettings choice;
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
