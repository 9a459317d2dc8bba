// The window's texts in the user's language, without a display: as written
// (Chinese) unless the user's languages put English before Chinese, and
// then English everywhere the form writes: the controls' captions and tip,
// the captions that follow the state, a load's caption and the caption
// during playback.
#include "FormFixture.h"
#include "resources/Translation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <optional>

using namespace lumivex;
using namespace lumivex::testing;

namespace {

// Every caption of the form with its name, and the check box's tip.
std::vector<std::pair<std::string, std::string>> Captions(FormControls& c)
{
    return {{"Form1", c.Form1.Caption()}, {"Label1", c.Label1.Caption()}, {"Label2", c.Label2.Caption()},
        {"Label3", c.Label3.Caption()}, {"Label4", c.Label4.Caption()}, {"Label5", c.Label5.Caption()},
        {"Label6", c.Label6.Caption()}, {"Check1", c.Check1.Caption()}, {"Check1 tip", c.Check1.ToolTip()},
        {"Command1", c.Command1.Caption()}, {"Command2", c.Command2.Caption()}, {"Command3", c.Command3.Caption()},
        {"Command4", c.Command4.Caption()}, {"Command5", c.Command5.Caption()}, {"Option1", c.Option1.Caption()},
        {"Option4", c.Option4.Caption()}};
}

// The English catalogue installed for the life of the object, as the
// window installs it where English comes first.
struct English {
    English() { Installed = InstallTranslation(*QCoreApplication::instance(), true); }
    ~English()
    {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    bool Installed = false;
};

} // namespace

class FormLanguageTest : public QObject {
    Q_OBJECT
private slots:
    // The choice the window makes from QLocale::uiLanguages().
    void prefersEnglish_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("english");
        QTest::newRow("C and POSIX") << QStringList {"C"} << false;
        QTest::newRow("none") << QStringList {} << false;
        QTest::newRow("en_US") << QStringList {"en-US", "en-Latn-US", "en"} << true;
        QTest::newRow("en_GB") << QStringList {"en-GB", "en-Latn-GB"} << true;
        QTest::newRow("zh_CN") << QStringList {"zh-CN", "zh-Hans-CN", "zh"} << false;
        QTest::newRow("zh_TW") << QStringList {"zh-TW", "zh-Hant-TW", "zh"} << false;
        QTest::newRow("French, then English, then Chinese") << QStringList {"fr", "fr-FR", "en", "zh"} << true;
        QTest::newRow("Chinese before English") << QStringList {"zh-CN", "en-US"} << false;
        QTest::newRow("French alone") << QStringList {"fr-FR", "fr"} << false;
        QTest::newRow("a name with an underscore") << QStringList {"en_AU"} << true;
        QTest::newRow("a language that only starts alike") << QStringList {"eng", "zh"} << false;
    }
    void prefersEnglish()
    {
        QFETCH(QStringList, languages);
        QFETCH(bool, english);
        QCOMPARE(PrefersEnglish(languages), english);
    }

    // Without the catalogue every caption is exactly as the window has
    // always shown it.
    void captionsAsWritten()
    {
        FormFixture f;
        const std::vector<std::pair<std::string, std::string>> expected {{"Form1", "Lumivex"},
            {"Label1", "设置速度为：3"}, {"Label2", "画面尺寸选择"}, {"Label3", "移动节点速度列表"},
            {"Label4", "请选择一个图像"}, {"Label5", "缩放"},
            {"Label6", "图像只显示了左上部分：勾选此项并重新装载可显示全图"}, {"Check1", "缩小大图以显示全图"},
            {"Check1 tip", "从下一次装载起生效：过大的图像将缩小以显示全图"}, {"Command1", "开始"},
            {"Command2", "退出"}, {"Command3", "设置"}, {"Command4", "常速"}, {"Command5", "帮助"},
            {"Option1", "320X240"}, {"Option4", "576X432"}};
        QCOMPARE(Captions(f.C()), expected);
    }

    void captionsInEnglish()
    {
        English english;
        QVERIFY(english.Installed);
        FormFixture f;
        const std::vector<std::pair<std::string, std::string>> expected {{"Form1", "Lumivex"}, {"Label1", "Speed: 3"},
            {"Label2", "Frame size"}, {"Label3", "Node list"}, {"Label4", "Choose a picture"},
            {"Label5", "Zoom"},
            {"Label6", "Only the top-left part of the picture is shown: check this and load it again to show it whole"},
            {"Check1", "Shrink to show whole"},
            {"Check1 tip", "Takes effect from the next load: a picture too large is shrunk to show it whole"},
            {"Command1", "Start"}, {"Command2", "Exit"}, {"Command3", "Add"}, {"Command4", "Normal"},
            {"Command5", "Help"}, {"Option1", "320X240"}, {"Option4", "576X432"}};
        QCOMPARE(Captions(f.C()), expected);
    }

    // The captions that the form writes as it runs, in each language.
    void runningCaptions_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("missing");
        QTest::newRow("as written") << false << "设置速度为：7"
                                    << "高速"
                                    << "结束"
                                    << "距离下一节点还有9像素"
                                    << "无法装载文件：%1（找不到文件）";
        QTest::newRow("English") << true << "Speed: 7"
                                 << "Fast"
                                 << "Stop"
                                 << "9 pixels to the next node"
                                 << "Cannot load %1 (file not found)";
    }
    void runningCaptions()
    {
        QFETCH(bool, english);
        QFETCH(QString, speed);
        QFETCH(QString, high);
        QFETCH(QString, running);
        QFETCH(QString, distance);
        QFETCH(QString, missing);
        std::optional<English> catalogue;
        if (english)
            catalogue.emplace();
        QTemporaryDir dir;
        FormFixture f(DecodeHolderPicture, dir.path().toStdString());
        f.Form.SetHScroll2(7);
        QCOMPARE(QString::fromStdString(f.C().Label1.Caption()), speed);
        f.Form.Command4Click();
        QCOMPARE(QString::fromStdString(f.C().Command4.Caption()), high);
        f.Form.Command4Click();
        // Ten pixels in normal mode: the first tick leaves nine.
        f.Form.Text1Change("0,0,3\r\n-150,0,3\r\n");
        f.Form.Command1Click();
        QCOMPARE(QString::fromStdString(f.C().Command1.Caption()), running);
        f.Form.Timer1Timer();
        QCOMPARE(QString::fromStdString(f.C().Form1.Caption()), distance);
        f.Form.Command1Click();
        // A load of a file that is not there names it with the reason.
        f.Form.File1Click("gone.png");
        QCOMPARE(QString::fromStdString(f.C().Form1.Caption()), missing.arg(dir.filePath("gone.png")));
    }
};

QTEST_GUILESS_MAIN(FormLanguageTest)
#include "test_form_language.moc"
