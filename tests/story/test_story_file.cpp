// The story file: what it reads, what it refuses and why, and its text read
// back as the same story.

#include "story/StoryFile.h"

#include <QTest>

using namespace lumivex;

class StoryFileTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a story text, how many shots it reads as, its joins in order, and each shot's
    // node line count or 'p'.
    void goodStoriesRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shots");
        QTest::addColumn<QString>("joins"); // each join: D500, P700, C
        QTest::addColumn<QString>("lines"); // node lines per shot, '|' between shots, 'p' for propose

        QTest::newRow("one shot") << "picture a.jpg\n0,0,5\n-900,-450,5\n" << 1 << "" << "2";
        QTest::newRow("default dissolve, CR LF, comments, blanks")
            << "# my trip\r\npicture a.jpg\r\n0,0,5 # start\r\n\r\npicture b b.png  \r\npropose\r\n" << 2 << "D500"
            << "1|p";
        QTest::newRow("each transition")
            << "picture a.jpg\n0,0,5\ntransition dip 700\npicture b.jpg\n1,1,1\ntransition cut\npicture c.jpg\n"
               "propose\ntransition dissolve 1200\npicture d.jpg\n-5,7,3,2,100\n"
            << 4 << "P700 C D1200" << "1|1|p|1";
        QTest::newRow("dissolve without a time") << "picture a\n0,0,1\ntransition dissolve\npicture b\n0,0,1\n" << 2
                                                 << "D500" << "1|1";
        // The shot is read with its one node line despite the '#' inside the path.
        QTest::newRow("hash inside a path stays") << "picture my#1.jpg\n0,0,1\n" << 1 << "" << "1";
        // 'music' and 'beats' lines add no shot and no join.
        QTest::newRow("music and beats") << "music song.mp3\nbeats\npicture a\n0,0,1\n" << 1 << "" << "1";
    }
    void goodStoriesRead()
    {
        QFETCH(QString, text);
        QFETCH(int, shots);
        QFETCH(QString, joins);
        QFETCH(QString, lines);
        const StoryReading reading = ReadStory(text.toStdString());
        QVERIFY2(!reading.Refusal, reading.Refusal ? reading.Refusal->Reason.c_str() : "");
        QCOMPARE(static_cast<int>(reading.Read.Shots.size()), shots);
        QStringList gotJoins;
        for (const Transition& join : reading.Read.Joins)
            gotJoins << (join.What == Transition::Kind::Cut
                    ? QStringLiteral("C")
                    : (join.What == Transition::Kind::Dip ? QStringLiteral("P") : QStringLiteral("D"))
                        + QString::number(join.Ms));
        QCOMPARE(gotJoins.join(' '), joins);
        QStringList gotLines;
        for (const Shot& shot : reading.Read.Shots)
            gotLines << (shot.Propose ? QStringLiteral("p") : QString::number(shot.NodeLines.size()));
        QCOMPARE(gotLines.join('|'), lines);
        // Written and read back, the same story.
        const StoryReading again = ReadStory(StoryText(reading.Read));
        QVERIFY(!again.Refusal);
        for (std::size_t i = 0; i < again.Read.Shots.size(); ++i) {
            QCOMPARE(again.Read.Shots[i].PicturePath, reading.Read.Shots[i].PicturePath);
            QCOMPARE(again.Read.Shots[i].NodeLines, reading.Read.Shots[i].NodeLines);
            QCOMPARE(again.Read.Shots[i].Propose, reading.Read.Shots[i].Propose);
        }
        QCOMPARE(again.Read.Music, reading.Read.Music);
        QCOMPARE(again.Read.OnBeat, reading.Read.OnBeat);
        QVERIFY(again.Read.Joins == reading.Read.Joins);
    }

    void theFirstPathAndNodeLineAreKeptAsWritten()
    {
        // Blanks around the path and around the node line are dropped, while the spaces inside the
        // path stay. Line counts from 1.
        const StoryReading reading = ReadStory("picture  holiday photos/a b.jpg \n -900,-450,5 \n");
        QVERIFY(!reading.Refusal);
        QCOMPARE(reading.Read.Shots[0].PicturePath, std::string("holiday photos/a b.jpg"));
        QCOMPARE(reading.Read.Shots[0].NodeLines, std::vector<std::string> {"-900,-450,5"});
        QCOMPARE(reading.Read.Shots[0].Line, 1);
    }

    void badStoriesAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason"); // a part of it

        QTest::newRow("empty") << "" << 0 << "no 'picture'";
        QTest::newRow("only comments") << "# nothing\n\n" << 0 << "no 'picture'";
        QTest::newRow("node line first") << "0,0,5\npicture a\n" << 1 << "before the first 'picture'";
        QTest::newRow("unknown word") << "picture a\n0,0,5\nzoom 2\n" << 3 << "'zoom' is not a story line";
        QTest::newRow("picture without path") << "picture\n" << 1 << "needs the picture's path";
        // A shot without nodes is reported at its own 'picture' line, not at the next shot's.
        QTest::newRow("shot without nodes") << "picture a\npicture b\n0,0,1\n" << 1 << "has no node lines";
        QTest::newRow("last shot without nodes") << "picture a\n0,0,1\npicture b\n" << 3 << "has no node lines";
        QTest::newRow("nodes after propose") << "picture a\npropose\n0,0,1\n" << 3 << "after 'propose'";
        QTest::newRow("propose after nodes") << "picture a\n0,0,1\npropose\n" << 3 << "after node lines";
        QTest::newRow("propose twice") << "picture a\npropose\npropose\n" << 3 << "twice";
        QTest::newRow("propose with words") << "picture a\npropose now\n" << 2 << "takes nothing";
        QTest::newRow("unknown transition") << "picture a\n0,0,1\ntransition wipe 300\npicture b\n0,0,1\n" << 3
                                            << "not 'wipe'";
        QTest::newRow("time of no number") << "picture a\n0,0,1\ntransition dip soon\npicture b\n0,0,1\n" << 3
                                           << "not 'soon'";
        // A join's time must lie from 1 to 10000 ms. Both 0 and 10001 are refused.
        QTest::newRow("time zero") << "picture a\n0,0,1\ntransition dissolve 0\npicture b\n0,0,1\n" << 3 << "from 1";
        QTest::newRow("time too long") << "picture a\n0,0,1\ntransition dissolve 10001\npicture b\n0,0,1\n" << 3
                                       << "to 10000";
        QTest::newRow("cut with a time") << "picture a\n0,0,1\ntransition cut 200\npicture b\n0,0,1\n" << 3
                                         << "takes no time";
        // The second transition's line is reported, and the reason names the line of the first.
        QTest::newRow("two transitions") << "picture a\n0,0,1\ntransition cut\ntransition dip 300\npicture b\n0,0,1\n"
                                         << 4 << "line 3 gave one";
        QTest::newRow("transition at the end") << "picture a\n0,0,1\ntransition cut\n" << 3 << "after the last shot";
        QTest::newRow("transition first") << "transition cut\npicture a\n0,0,1\n" << 1 << "before the first";
        QTest::newRow("two musics") << "music a.mp3\npicture a\n0,0,1\nmusic b.mp3\n" << 4 << "one music track";
        QTest::newRow("music without a path") << "music\npicture a\n0,0,1\n" << 1 << "needs the music";
        QTest::newRow("beats without music") << "picture a\n0,0,1\nbeats\n" << 3 << "'beats' needs the music";
    }
    void badStoriesAreRefusedWithTheirLine()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const StoryReading reading = ReadStory(text.toStdString());
        QVERIFY(reading.Refusal);
        QCOMPARE(reading.Refusal->Line, line);
        QVERIFY2(QString::fromStdString(reading.Refusal->Reason).contains(reason), reading.Refusal->Reason.c_str());
        // A refused story gives no shots at all, never a partial reading.
        QVERIFY(reading.Read.Shots.empty());
    }

    void picturesAreFoundBesideTheStory()
    {
        // A picture under the story's directory is named relative to it. One elsewhere keeps its
        // absolute path.
        QCOMPARE(NameInStory("/home/me/trip.story", "/home/me/photos/a.jpg"), std::string("photos/a.jpg"));
        QCOMPARE(NameInStory("/home/me/trip.story", "/srv/a.jpg"), std::string("/srv/a.jpg"));
        // The fields are picture path, node lines, propose flag and line.
        const Shot relative {"b/c.jpg", {}, true, 1};
        const Shot absolute {"/pictures/c.jpg", {}, true, 1};
        QCOMPARE(ShotPicturePath("/home/me/trip.story", relative), std::string("/home/me/b/c.jpg"));
        // A story path with no directory leaves a relative picture path as written.
        QCOMPARE(ShotPicturePath("trip.story", relative), std::string("b/c.jpg"));
        QCOMPARE(ShotPicturePath("/home/me/trip.story", absolute), std::string("/pictures/c.jpg"));
    }
};

QTEST_GUILESS_MAIN(StoryFileTest)
#include "test_story_file.moc"
