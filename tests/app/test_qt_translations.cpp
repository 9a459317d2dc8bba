// Qt's own texts in the user's language: the catalogue chosen for a locale,
// and the node list's context menu and the export's file dialog reading
// Chinese once the catalogue for zh_CN is installed.
#include "app/QtTranslations.h"
#include "view/NodeListEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace lumivex;

namespace {

QString TranslationsDir()
{
    // Qt's installed translations folder; the catalogue rows expect qtbase_*.qm files to be there.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QStringList MenuTexts(QPlainTextEdit& edit)
{
    // The menu is created anew and owned by the caller; the unique_ptr deletes it on return.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // Separators are skipped, so value(0) and last() are the first and last actions.
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

QStringList DialogButtonTexts()
{
    QFileDialog dialog(nullptr, QStringLiteral("导出视频"));
    // Qt's own dialog, not the platform's, so its buttons are Qt widgets in a QDialogButtonBox and
    // take their texts from Qt's catalogues.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode the accept button reads Save; the texts come from the first button box found in
    // the dialog.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        texts << button->text();
    return texts;
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file"); // empty: none, Qt's texts stay English
        QTest::newRow("Simplified Chinese") << "zh_CN" << "qtbase_zh_CN.qm";
        QTest::newRow("Traditional Chinese, not the simplified") << "zh_TW" << "qtbase_zh_TW.qm";
        // Austria has no German catalogue of its own, so the plain language's catalogue is chosen.
        QTest::newRow("a country without its own: the language's") << "de_AT" << "qtbase_de.qm";
        QTest::newRow("the C locale") << "C" << "";
        QTest::newRow("a language Qt has no texts for") << "cy_GB" << "";
    }
    void catalogueForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        // QFileInfo of an empty path has an empty file name, so a row expecting no catalogue
        // compares "" with "".
        QCOMPARE(QFileInfo(QtCatalogueFor(QLocale(locale), TranslationsDir())).fileName(), file);
    }

    void aFolderWithoutCataloguesLeavesQtEnglish()
    {
        // With a folder that does not exist, nothing is installed and an empty path comes back.
        // Slots run in the order they are declared, so this runs before qtTextsReadChinese
        // installs a catalogue.
        QCOMPARE(InstallQtTranslations(*qApp, QLocale(QStringLiteral("zh_CN")), QStringLiteral("/nonexistent")),
            QString());
        NodeListEdit edit;
        QVERIFY(MenuTexts(edit).value(0).startsWith(QStringLiteral("&Undo")));
    }

    // Before: English, as a user under zh_CN saw them; after: Chinese.
    void qtTextsReadChinese()
    {
        NodeListEdit edit;
        edit.setPlainText(QStringLiteral("0,0,10"));
        // startsWith leaves room for whatever follows the text, such as a shortcut.
        QVERIFY(MenuTexts(edit).value(0).startsWith(QStringLiteral("&Undo")));
        QVERIFY(MenuTexts(edit).last().startsWith(QStringLiteral("Select All")));
        QVERIFY(DialogButtonTexts().contains(QStringLiteral("Cancel")));

        // The two-argument call searches the default folder and returns the path of the catalogue
        // it installed.
        const QString installed = InstallQtTranslations(*qApp, QLocale(QStringLiteral("zh_CN")));
        QCOMPARE(QFileInfo(installed).fileName(), QStringLiteral("qtbase_zh_CN.qm"));

        // The same edit is used as before; MenuTexts builds a new menu on each call, and that menu
        // reads the translator now installed.
        const QStringList menu = MenuTexts(edit);
        QVERIFY2(menu.value(0).startsWith(QStringLiteral("撤")), qPrintable(menu.join('|')));
        // Either of two phrasings of Select All is accepted.
        QVERIFY2(menu.last().startsWith(QStringLiteral("全选")) || menu.last().startsWith(QStringLiteral("选择全部")),
            qPrintable(menu.join('|')));
        const QStringList buttons = DialogButtonTexts();
        QVERIFY2(buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join('|')));
        QVERIFY2(!buttons.contains(QStringLiteral("Cancel")), qPrintable(buttons.join('|')));
    }
};

// QTEST_MAIN makes a QApplication, which the widgets and qApp need.
QTEST_MAIN(QtTranslationsTest)
#include "test_qt_translations.moc"
