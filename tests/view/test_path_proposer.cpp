// "建议路径" in the real window on the offscreen platform: a button in free
// space, in the Tab order, Ctrl+P and the node list's menu; without a
// picture it says so; with one it replaces the list with the proposal for
// the holder's copy and the frame, as a paste, which one undo takes back.
#include "ViewFixture.h"

#include "controls/ProposeControls.h"
#include "propose/OpenCvSearch.h"
#include "propose/Proposal.h"
#include "view/Geometry.h"
#include "view/NodeListEdit.h"
#include "view/PathProposer.h"
#include "view/TextBoxView.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace lumivex;
using namespace lumivex::testing;

class PathProposerTest : public QObject {
    Q_OBJECT
private slots:
    // The window loads the search module beside the program; a test links it.
    void initTestCase() { UsePictureSearch(LookWithOpenCv); }

    void TheButtonStandsInFreeSpaceAndInTheTabOrder()
    {
        ViewFixture f;
        auto* button = f.Get<QPushButton>("Command7");
        QVERIFY(button);
        QCOMPARE(button->geometry(), ScreenRect(ProposeControls().Command7));
        QVERIFY(f.Window->rect().contains(button->geometry()));
        for (QWidget* other : f.Window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != button && other->isVisible())
                QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
        // Tab goes from "退出" to it.
        QWidget* next = f.Get<QPushButton>("Command2")->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, button);

        auto* action = f.Get<QAction>("ProposePath");
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        std::unique_ptr<QMenu> menu(f.Get<NodeListEdit>("Text1")->MakeContextMenu());
        QVERIFY(menu->actions().contains(action));
    }

    void WithoutAPictureItSaysSoAndKeepsTheList()
    {
        ViewFixture f;
        f.Window->Form().Text1Change("0,0,3\r\n");
        QSignalSpy finished(f.Window->findChild<PathProposer*>(), &PathProposer::Finished);
        f.Get<QAction>("ProposePath")->trigger();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.front().front().toBool(), false);
        QVERIFY(f.Window->findChild<QMessageBox*>(QStringLiteral("ProposeMessage")));
        QCOMPARE(f.C().Text1.Text(), std::string("0,0,3\r\n"));
    }

    void TheProposalReplacesTheListAsAPasteAndOneUndoBringsItBack()
    {
        ViewFixture f;
        f.Window->Form().File1Click("scene.png");
        QTRY_VERIFY(!f.Window->Form().LoadPending());
        auto* edit = f.Get<NodeListEdit>("Text1");
        edit->setFocus();
        edit->insertPlainText(QStringLiteral("0,0,3\n-900,-450,5\n"));
        const QString before = edit->toPlainText();

        QSignalSpy finished(f.Window->findChild<PathProposer*>(), &PathProposer::Finished);
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.front().front().toBool(), true);

        const PictureHandle copy = f.C().Picture2.GetPicture();
        const std::string expected = ProposePath(*copy, 576, 432).Path.Text;
        QCOMPARE(edit->toPlainText(), ToWidgetText(expected));
        QCOMPARE(ToWidgetText(f.C().Text1.Text()), ToWidgetText(expected));

        edit->undo();
        QCOMPARE(edit->toPlainText(), before);
        QCOMPARE(ToWidgetText(f.C().Text1.Text()), before);
    }
};

QTEST_MAIN(PathProposerTest)
#include "test_path_proposer.moc"
