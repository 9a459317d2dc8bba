// Editing a story: shots added, removed and moved with their joins, and each
// change one step back and forth.

#include "story/StoryDraft.h"

#include <QTest>

using namespace lumivex;

namespace {

// "a b c" with the joins as "D500 C": the shots' pictures and joins.
QString Shape(const Story& story)
{
    QStringList shots;
    for (const Shot& shot : story.Shots)
        shots << QString::fromStdString(shot.PicturePath);
    QStringList joins;
    for (const Transition& join : story.Joins)
        joins << (join.What == Transition::Kind::Cut ? QStringLiteral("C")
                                                     : (join.What == Transition::Kind::Dip ? "P" : "D") + QString::number(join.Ms));
    // The " | " separator keeps shot names apart from joins, so "a b c | C P700" reads as three
    // shots joined by two transitions.
    return shots.join(' ') + " | " + joins.join(' ');
}

StoryDraft ThreeShots()
{
    // Five steps, three adds and two joins. SetJoin(i) sets the join into shot i: 385 makes a to b
    // a cut, and 386 makes b to c a 700 ms dip, giving "a b c | C P700".
    StoryDraft draft;
    draft.AddShot("a", 0);
    draft.AddShot("b", 1);
    draft.AddShot("c", 2);
    draft.SetJoin(1, {Transition::Kind::Cut, 0});
    draft.SetJoin(2, {Transition::Kind::Dip, 700});
    return draft;
}

} // namespace

class StoryDraftTest : public QObject {
    Q_OBJECT

private slots:
    void changesKeepOneJoinBetweenShots_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shape");
        QTest::newRow("as made") << "" << "a b c | C P700";
        QTest::newRow("add first") << "add 0" << "n a b c | D500 C P700";
        // A shot keeps the join into it: the new one comes in by the default.
        QTest::newRow("add between") << "add 1" << "a n b c | D500 C P700";
        QTest::newRow("add last") << "add 9" << "a b c n | C P700 D500";
        // Removing a shot drops the join into it. Removing a also drops the join into b, since b
        // becomes first.
        QTest::newRow("remove first") << "remove 0" << "b c | P700";
        // Removing b drops its C, and b's P700 into c now joins a and c.
        QTest::newRow("remove middle") << "remove 1" << "a c | P700";
        QTest::newRow("remove last") << "remove 2" << "a b | C";
        // c loses its P700. a, no longer first, comes in by the default D500, and b keeps its C.
        QTest::newRow("move last to first") << "move 2 0" << "c a b | D500 C";
        QTest::newRow("move first to last") << "move 0 2" << "b c a | P700 D500";
        QTest::newRow("move middle to last") << "move 1 2" << "a c b | P700 C";
        // The 300 ms given with the cut is dropped, so the join shows as a bare C.
        QTest::newRow("a cut takes no time") << "cut 2" << "a b c | C C";
    }
    void changesKeepOneJoinBetweenShots()
    {
        QFETCH(QString, change);
        QFETCH(QString, shape);
        StoryDraft draft = ThreeShots();
        const QStringList words = change.split(' ', Qt::SkipEmptyParts);
        // Indices arrive as text, so "add 9" passes 9, past the last shot, and the expected shape
        // has n appended.
        if (!words.isEmpty() && words[0] == "add")
            draft.AddShot("n", words[1].toULong());
        else if (!words.isEmpty() && words[0] == "remove")
            draft.RemoveShot(words[1].toULong());
        else if (!words.isEmpty() && words[0] == "move")
            draft.MoveShot(words[1].toULong(), words[2].toULong());
        else if (!words.isEmpty() && words[0] == "cut")
            draft.SetJoin(words[1].toULong(), {Transition::Kind::Cut, 300});
        QCOMPARE(Shape(draft.Tale()), shape);
        // Every change must keep exactly one join fewer than there are shots.
        QCOMPARE(draft.Tale().Joins.size() + 1, draft.Tale().Shots.size());
        if (!change.isEmpty()) {
            // One step back gives the story as it was, one forth the change again.
            draft.Undo();
            QCOMPARE(Shape(draft.Tale()), QStringLiteral("a b c | C P700"));
            draft.Redo();
            QCOMPARE(Shape(draft.Tale()), shape);
        }
    }

    void everyStepIsUndoneInTurn()
    {
        StoryDraft draft = ThreeShots(); // five steps
        draft.SetLines(0, {"0,0,5", "-900,-450,5"});
        draft.SetMusic("song.mp3");
        draft.SetOnBeat(true);
        QVERIFY(draft.Tale().OnBeat);
        QCOMPARE(draft.Tale().Shots[0].Propose, false);
        // Eight steps in all: the five from ThreeShots plus the lines, the music and the beat
        // flag, so eight undos reach the empty story.
        for (int i = 0; i < 8; ++i)
            draft.Undo();
        QVERIFY(draft.Tale().Shots.empty());
        QVERIFY(!draft.CanUndo());
        for (int i = 0; i < 8; ++i)
            draft.Redo();
        QVERIFY(draft.Tale().OnBeat);
        QCOMPARE(draft.Tale().Shots[0].NodeLines.size(), std::size_t {2});
        // Without music no beats; a change that changes nothing is no step.
        draft.SetMusic("");
        // Clearing the music is itself one step, and it also turns the beat flag off.
        QVERIFY(!draft.Tale().OnBeat);
        draft.SetOnBeat(true);
        QVERIFY(!draft.Tale().OnBeat);
        // Turning beats on without music added no step, so this single undo reverses the clearing
        // and brings the song back.
        draft.Undo();
        QCOMPARE(draft.Tale().Music, std::string("song.mp3"));
    }

    void openingForgetsTheStepsAndSavingTheChange()
    {
        StoryDraft draft = ThreeShots();
        // The steps taken in ThreeShots leave the draft modified until Saved records the path.
        QVERIFY(draft.Modified());
        draft.Saved("/tmp/x.story");
        QVERIFY(!draft.Modified());
        QCOMPARE(draft.Path(), std::string("/tmp/x.story"));
        // Opening replaces the story and clears both the step history and the modified flag.
        draft.Open(Story {}, "/tmp/y.story");
        QVERIFY(!draft.CanUndo());
        QVERIFY(!draft.Modified());
    }
};

QTEST_GUILESS_MAIN(StoryDraftTest)
#include "test_story_draft.moc"
