// The one reader of node list files: what each program's way of reading
// takes (the window only regular files, lumivex-render pipes too) and what it
// refuses, as a value; the bytes come back as they are.
#include "path/NodeLimits.h"
#include "scene/ListFileReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivex;
using Kind = ListFileRefusal::Kind;

class ListFileReaderTest : public QObject {
    Q_OBJECT
private slots:
    // `kind` -1: read, giving the file's bytes unchanged.
    void readsOrRefuses_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("streams");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        for (const bool streams : {false, true}) {
            const char* way = streams ? ", pipes too" : ", files only";
            QTest::addRow("a list%s", way) << "list" << streams << -1 << "";
            QTest::addRow("an empty file%s", way) << "empty" << streams << -1 << "";
            QTest::addRow("a folder%s", way) << "folder" << streams << int(Kind::Folder) << "";
            QTest::addRow("a device%s", way) << "device" << streams << int(Kind::NotAFile) << "";
            QTest::addRow("missing%s", way)
                << "missing" << streams << int(Kind::Unreadable) << "No such file or directory";
            QTest::addRow("longer than the bound%s", way) << "sparse" << streams << int(Kind::TooLarge) << "";
            QTest::addRow("UTF-16%s", way) << "utf16" << streams << int(Kind::Utf16) << "";
        }
        QTest::newRow("a pipe, files only") << "pipe" << false << int(Kind::NotAFile) << "";
    }
    void readsOrRefuses()
    {
        QFETCH(QString, make);
        QFETCH(bool, streams);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        std::string path = dir.filePath(make).toStdString();
        QByteArray bytes;
        if (make == "list")
            bytes = QByteArray("\xEF\xBB\xBF"
                               "0,0,3\n-9,0,3 \xE8\x8A\x82\r\n\r");
        else if (make == "utf16")
            bytes = QByteArray("\xFF\xFE"
                               "0\0,\0"
                               "0\0,\0"
                               "3\0\r\0\n\0",
                16);
        if (make == "list" || make == "empty" || make == "utf16") {
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        } else if (make == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(make));
        } else if (make == "pipe") {
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else if (make == "device") {
            path = "/dev/zero";
        } else if (make == "sparse") {
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(static_cast<qint64>(NodeLimits::MaxListFileBytes) + 1));
        }

        const ListFileText read = ReadNodeListFile(path, {streams, {}});

        if (kind < 0) {
            QVERIFY(!read.Refusal);
            QCOMPARE(QByteArray::fromStdString(read.Text), bytes);
            return;
        }
        QVERIFY(read.Refusal.has_value());
        QVERIFY(read.Text.empty());
        QCOMPARE(static_cast<int>(read.Refusal->What), kind);
        QCOMPARE(QString::fromStdString(read.Refusal->Reason), reason);
        if (make == "sparse") {
            QCOMPARE(read.Refusal->Value, static_cast<qint64>(NodeLimits::MaxListFileBytes) + 1);
            QCOMPARE(read.Refusal->Limit, static_cast<qint64>(NodeLimits::MaxListFileBytes));
        }
    }

    // lumivex-render reads a pipe as it comes; asked to stop while it waits
    // for more, the reading ends with what it has.
    void pipeReadUntilStopped()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("pipe").toStdString();
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        // Held open for reading and writing: the pipe never ends by itself.
        const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        const QByteArray list("0,0,3\n-900,0,3\n");
        QCOMPARE(::write(writer, list.constData(), static_cast<std::size_t>(list.size())), list.size());
        int asked = 0;
        const ListFileText read = ReadNodeListFile(path, {true, [&] { return ++asked > 0; }});
        ::close(writer);
        QVERIFY(!read.Refusal);
        QCOMPARE(QByteArray::fromStdString(read.Text), list);
        QCOMPARE(asked, 1);
    }
};

QTEST_GUILESS_MAIN(ListFileReaderTest)
#include "test_list_file_reader.moc"
