// A node list as a file: which bytes become the list and as what text, which
// are refused and why; reading a file from disk without blocking on what is
// no file; saving whole, and reading back what was saved byte for byte.
#include "form/ListFile.h"
#include "form/NodeListBox.h"
#include "path/NodeLimits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumivex;
using Kind = ListFileRefusal::Kind;

namespace {

QByteArray Lines(int count, const QByteArray& line, const QByteArray& end = "\n")
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += line + end;
    return text;
}

} // namespace

class ListFileTest : public QObject {
    Q_OBJECT
private slots:
    // An accepted file gives `text`; a refused one gives `kind` and `value`
    // (and `limit` for the limits) and no text.
    void bytesToListOrRefusal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind"); // -1: accepted
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("limit");
        const int ok = -1;
        const auto k = [](Kind kind) { return static_cast<int>(kind); };

        QTest::newRow("CR LF as the list holds it") << QByteArray("0,0,3\r\n-900,0,3,2.5\r\n")
                                                    << QByteArray("0,0,3\r\n-900,0,3,2.5\r\n") << ok << 0LL << 0LL;
        QTest::newRow("LF becomes CR LF") << QByteArray("0,0,3\n-900,0,3") << QByteArray("0,0,3\r\n-900,0,3") << ok
                                          << 0LL << 0LL;
        QTest::newRow("a lone CR becomes CR LF") << QByteArray("0,0,3\r-9,0,3\r\r\n")
                                                 << QByteArray("0,0,3\r\n-9,0,3\r\n\r\n") << ok << 0LL << 0LL;
        QTest::newRow("a byte order mark is dropped")
            << QByteArray("\xEF\xBB\xBF" "0,0,3\r\n") << QByteArray("0,0,3\r\n") << ok << 0LL << 0LL;
        QTest::newRow("Chinese and a character beyond 16 bits are text")
            << QByteArray("节点 \xF0\x9F\x98\x80\r\n") << QByteArray("节点 \xF0\x9F\x98\x80\r\n") << ok << 0LL << 0LL;
        QTest::newRow("an empty file is an empty list") << QByteArray("") << QByteArray("") << ok << 0LL << 0LL;

        QTest::newRow("a zero byte, told from 1") << QByteArray("0,0,3\r\n\0", 8) << QByteArray() << k(Kind::ZeroByte)
                                                  << 8LL << 0LL;
        QTest::newRow("UTF-16 is named") << QByteArray("\xFF\xFE" "0\0,\0", 6) << QByteArray() << k(Kind::Utf16)
                                         << 0LL << 0LL;
        QTest::newRow("UTF-16 without its mark, big-endian")
            << QByteArray("\0" "0\0,\0" "0", 6) << QByteArray() << k(Kind::Utf16) << 0LL << 0LL;
        QTest::newRow("a Latin-1 byte") << QByteArray("0,0,3 caf\xE9\r\n") << QByteArray() << k(Kind::NotUtf8) << 10LL
                                        << 0LL;
        QTest::newRow("an overlong form") << QByteArray("\xC0\xAF") << QByteArray() << k(Kind::NotUtf8) << 1LL << 0LL;
        QTest::newRow("a UTF-16 surrogate") << QByteArray("ab\xED\xA0\x80") << QByteArray() << k(Kind::NotUtf8) << 3LL
                                            << 0LL;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QByteArray() << k(Kind::NotUtf8) << 1LL
                                         << 0LL;
        QTest::newRow("a sequence cut at the end") << QByteArray("ab\xE8\x8A") << QByteArray() << k(Kind::NotUtf8)
                                                   << 3LL << 0LL;

        // Opening is no paste: as many lines as playback counts, a last line
        // break ending the last line (as the window saves a list).
        const QByteArray most = Lines(32767, "0,0,3", "\r\n");
        QTest::newRow("32767 lines, each ended by CR LF") << most << most << ok << 0LL << 0LL;
        QTest::newRow("32767 lines, the last without a break")
            << most.chopped(2) << most.chopped(2) << ok << 0LL << 0LL;
        QTest::newRow("32768 lines") << most + "0,0,3" << QByteArray() << k(Kind::TooManyLines) << 32768LL << 32767LL;
        // The box's limits of a line and the text, counted as a paste counts them.
        const QByteArray full(4096, '7');
        QTest::newRow("a line of 4096 characters") << full << full << ok << 0LL << 0LL;
        QTest::newRow("a line of 4097 characters")
            << QByteArray("0,0,3\n" + full + "7\n") << QByteArray() << k(Kind::LineTooLong) << 4097LL << 4096LL;
        QTest::newRow("2049 characters of two UTF-16 units")
            << Lines(2049, "\xF0\x9F\x98\x80", "") << QByteArray() << k(Kind::LineTooLong) << 4098LL << 4096LL;
        QTest::newRow("4096 Chinese characters are 4096, not their bytes")
            << Lines(4096, "节", "") << Lines(4096, "节", "") << ok << 0LL << 0LL;
        QTest::newRow("300 lines of 4000 characters")
            << Lines(300, QByteArray(4000, '1')) << QByteArray() << k(Kind::TextTooLong) << 1200300LL << 1048576LL;

        const auto tooLarge = static_cast<qsizetype>(NodeLimits::MaxListFileBytes + 1);
        QTest::newRow("one byte more than a list file can be")
            << QByteArray(tooLarge, '\n') << QByteArray() << k(Kind::TooLarge) << qint64(tooLarge)
            << qint64(NodeLimits::MaxListFileBytes);
    }
    void bytesToListOrRefusal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(qint64, value);
        QFETCH(qint64, limit);

        const ListFileText read = CheckListFileBytes(std::string_view(bytes.constData(), bytes.size()));

        if (kind < 0) {
            QVERIFY2(!read.Refusal, read.Refusal ? qPrintable(QString::number(int(read.Refusal->What))) : "");
            QCOMPARE(QByteArray::fromStdString(read.Text), text);
            return;
        }
        QVERIFY(read.Refusal.has_value());
        QCOMPARE(static_cast<int>(read.Refusal->What), kind);
        QCOMPARE(read.Refusal->Value, value);
        QCOMPARE(read.Refusal->Limit, limit);
        QVERIFY(read.Text.empty());
    }

    // From disk: what is no regular file is refused without being read (a
    // pipe without a writer would block), a missing file with the system's
    // reason, a long file by its size before it is read.
    void filesOnDisk_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder" << int(Kind::Folder) << "";
        QTest::newRow("a pipe") << "pipe" << int(Kind::NotAFile) << "";
        QTest::newRow("a device") << "device" << int(Kind::NotAFile) << "";
        QTest::newRow("missing") << "missing" << int(Kind::Unreadable) << "No such file or directory";
        QTest::newRow("longer than a list file can be") << "sparse" << int(Kind::TooLarge) << "";
    }
    void filesOnDisk()
    {
        QFETCH(QString, make);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        std::string path = dir.filePath(make).toStdString();
        if (make == "folder")
            QVERIFY(QDir(dir.path()).mkdir(make));
        else if (make == "pipe")
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        else if (make == "device")
            path = "/dev/zero";
        else if (make == "sparse") {
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(static_cast<qint64>(NodeLimits::MaxListFileBytes) + 4096));
        }

        const ListFileText read = ReadListFile(path);

        QVERIFY(read.Refusal.has_value());
        QCOMPARE(static_cast<int>(read.Refusal->What), kind);
        QCOMPARE(QString::fromStdString(read.Refusal->Reason), reason);
        if (make == "sparse")
            QCOMPARE(read.Refusal->Value, static_cast<qint64>(NodeLimits::MaxListFileBytes) + 4096);
    }

    // What is saved reads back as the same list, and the file holds the
    // list's bytes exactly: CR LF, UTF-8, no mark, nothing added.
    void saveThenOpenKeepsTheListByteForByte_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("nodes with a zoom") << QByteArray("0,0,3\r\n-900,-450,5,2.5\r\n-1800,0,10\r\n");
        QTest::newRow("no line break at the end") << QByteArray("0,0,3\r\n-900,0,3");
        QTest::newRow("Chinese notes and empty lines") << QByteArray("0,0,3 起点\r\n\r\n\r\n-9,0,3 终点\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a thousand nodes") << Lines(1000, "-123.5,456.25,7", "\r\n");
    }
    void saveThenOpenKeepsTheListByteForByte()
    {
        QFETCH(QByteArray, list);
        QTemporaryDir dir;
        const std::string path = dir.filePath("节点 list.txt").toStdString();

        QCOMPARE(SaveListFile(path, list.toStdString()), std::nullopt);
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), list);

        const ListFileText read = ReadListFile(path);
        QVERIFY(!read.Refusal);
        QCOMPARE(QByteArray::fromStdString(read.Text), list);
    }

    // A save that cannot be made says why and leaves what was there.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString inFolder = dir.filePath("a folder");
        QVERIFY(QDir(dir.path()).mkdir("a folder"));
        const auto intoFolder = SaveListFile(inFolder.toStdString(), "0,0,3\r\n");
        QVERIFY(intoFolder.has_value());
        QVERIFY(!intoFolder->empty());
        QVERIFY(QFileInfo(inFolder).isDir());

        const auto missing = SaveListFile(dir.filePath("gone/list.txt").toStdString(), "0,0,3\r\n");
        QVERIFY(missing.has_value());
        QVERIFY2(missing->find("No such file") != std::string::npos, missing->c_str());

        // A save over a file replaces it and leaves no temporary file behind.
        const std::string path = dir.filePath("list.txt").toStdString();
        QCOMPARE(SaveListFile(path, "old\r\n"), std::nullopt);
        QCOMPARE(SaveListFile(path, "new\r\n"), std::nullopt);
        QCOMPARE(QByteArray::fromStdString(ReadListFile(path).Text), QByteArray("new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"list.txt"});
    }
};

QTEST_GUILESS_MAIN(ListFileTest)
#include "test_form_list_file.moc"
