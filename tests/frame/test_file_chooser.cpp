// What the drive, directory and file lists show.
#include "frame/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivex;

// Qt Test runs each private slot as a test function; a slot ending in _data supplies named rows,
// which the slot of the same name without _data reads back with QFETCH.
class FileChooserTest : public QObject {
    Q_OBJECT
private slots:
    // Per these rows, extension matching ignores case, a name with nothing before the point still
    // matches, and ".jpeg" or ".png.txt" fail the "*.jpg" and "*.png" patterns.
    void patternMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("jpg") << "a.jpg" << true;
        QTest::newRow("upper case") << "IMG_0001.JPG" << true;
        QTest::newRow("mixed case") << "x.Png" << true;
        QTest::newRow("gif and bmp") << "y.gif" << true;
        QTest::newRow("double extension") << "z.png.txt" << false;
        QTest::newRow("jpeg is another pattern") << "a.jpeg" << false;
        QTest::newRow("no name before the point") << ".bmp" << true;
        QTest::newRow("chinese name") << "风景 1.jpg" << true;
    }
    void patternMatching()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // The pattern list is separated by semicolons; going by the rows, a name matches when any
        // one of the four patterns accepts it.
        QCOMPARE(MatchesPattern(name.toStdString(), "*.jpg;*.bmp;*.gif;*.png"), matches);
    }

    // As a file manager orders names: numbers by value, letters without
    // regard to case, Chinese by the locale's rules (pinyin for zh_CN: li,
    // wang, zhang, where code points give zhang, li, wang).
    void sortsLikeAFileManager_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Numeric runs compare by value, so 002 and 2 are equal as numbers, yet the row still
        // expects a fixed order with photo002 ahead of photo2.
        QTest::newRow("numbers by their value")
            << "en_US" << QStringList {"photo10.jpg", "photo2.jpg", "photo1.jpg", "photo002.jpg"}
            << QStringList {"photo1.jpg", "photo002.jpg", "photo2.jpg", "photo10.jpg"};
        QTest::newRow("numbers by their value in the C locale")
            << "C" << QStringList {"img10.png", "img9.png", "IMG11.png"}
            << QStringList {"img9.png", "img10.png", "IMG11.png"};
        // Names equal apart from case are ordered by a fixed tiebreak, which in this row puts
        // "A.png" before "a.png".
        QTest::newRow("letters without regard to case, then a fixed order")
            << "en_US" << QStringList {"b.png", "a.png", "A.png", "C.png"}
            << QStringList {"A.png", "a.png", "b.png", "C.png"};
        QTest::newRow("Chinese by pinyin") << "zh_CN" << QStringList {"张.jpg", "李.jpg", "王.jpg"}
                                           << QStringList {"李.jpg", "王.jpg", "张.jpg"};
        QTest::newRow("numbers within Chinese names")
            << "zh_CN" << QStringList {"照片10.jpg", "照片9.jpg", "照片1.jpg"}
            << QStringList {"照片1.jpg", "照片9.jpg", "照片10.jpg"};
        // Each locale's own order of scripts.
        QTest::newRow("zh_CN: Chinese before Latin")
            << "zh_CN" << QStringList {"z.png", "风景.png", "a.png"} << QStringList {"风景.png", "a.png", "z.png"};
        QTest::newRow("en_US: Latin before Chinese")
            << "en_US" << QStringList {"风景.png", "z.png", "a.png"} << QStringList {"a.png", "z.png", "风景.png"};
    }
    void sortsLikeAFileManager()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        // Names go in as UTF-8 bytes and are decoded again after SortLikeFileManager reorders the
        // vector in place, so the comparison is on the sorted byte strings.
        std::vector<std::string> bytes;
        for (const QString& name : names)
            bytes.push_back(name.toStdString());
        SortLikeFileManager(bytes, QLocale(locale));
        QStringList result;
        for (const std::string& name : bytes)
            result << QString::fromStdString(name);
        QCOMPARE(result, sorted);
    }

    // Names that are not UTF-8 collate alike; their bytes still give one order.
    void namesThatAreNotUtf8KeepAFixedOrder()
    {
        // These bytes are not valid UTF-8, and the duplicate checks that equal names stay
        // together; 0xfe is expected before 0xff, in byte order.
        std::vector<std::string> names {"\xff.png", "\xfe.png", "\xfe.png"};
        SortLikeFileManager(names, QLocale(QStringLiteral("en_US")));
        QCOMPARE(names, (std::vector<std::string> {"\xfe.png", "\xfe.png", "\xff.png"}));
    }

    void filesAreFilteredAndSorted()
    {
        QTemporaryDir dir;
        // Each name becomes an empty file. c.txt fails the patterns and .hidden.jpg is expected to
        // be left out as a hidden name, as is the directory folder.jpg made next, even though its
        // name matches.
        for (const char* name : {"b.png", "A.JPG", "c.txt", ".hidden.jpg", "d.Gif", "照片.bmp", "b10.png", "b9.png"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));
        const auto files = ListFiles(dir.path().toStdString(), "*.jpg;*.bmp;*.gif;*.png");
        // Filtering and sorting combine here: A.JPG comes before b.png without regard to case, b9
        // comes before b10 by value, and the Chinese name comes last.
        QCOMPARE(files, (std::vector<std::string> {"A.JPG", "b.png", "b9.png", "b10.png", "d.Gif", "照片.bmp"}));
        // A directory that does not exist yields an empty list rather than an error.
        QVERIFY(ListFiles(dir.filePath("missing").toStdString(), "*.png").empty());
    }

    void directoryRows()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        // Neither .secret, a hidden directory, nor file.png, a plain file, is expected among the
        // Children rows.
        QVERIFY(root.mkdir("zeta") && root.mkdir("Alpha") && root.mkdir(".secret") && root.mkdir("z10") && root.mkdir("z9"));
        QFile file(dir.filePath("file.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const auto rows = ListDirectoryRows(dir.path().toStdString());
        // Ancestors runs from "/" down to the directory itself, and for the root alone it holds
        // one row.
        QCOMPARE(rows.Ancestors.front(), std::string("/"));
        QCOMPARE(rows.Ancestors.back(), dir.path().toStdString());
        // Children are full paths, sorted as the files are: Alpha first without regard to case,
        // then z9, z10 and zeta.
        QCOMPARE(rows.Children,
            (std::vector<std::string> {dir.filePath("Alpha").toStdString(), dir.filePath("z9").toStdString(),
                dir.filePath("z10").toStdString(), dir.filePath("zeta").toStdString()}));
        QCOMPARE(ListDirectoryRows("/").Ancestors, std::vector<std::string> {"/"});
    }

    void drivesFromTheMountTable()
    {
        // Each line follows the /proc/mounts layout of device, mount point, type, options and two
        // numbers, and a space in the mount point is written as the octal escape \040.
        const char* table = "sysfs /sys sysfs rw 0 0\n"
                            "/dev/vda1 / ext4 rw 0 0\n"
                            "/dev/vda2 /home ext4 rw 0 0\n"
                            "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
                            "/dev/vda3 /boot/efi vfat rw 0 0\n"
                            "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                            "server:/share /mnt/share nfs rw 0 0\n";
        const auto drives = DrivesFromMountTable(table);
        // The kept drives are "/", "/home", the USB stick with its escape decoded to a space, and
        // the NFS share; the sysfs, tmpfs and /boot/efi entries are dropped.
        QCOMPARE(drives, (std::vector<std::string> {"/", "/home", "/media/user/USB STICK", "/mnt/share"}));
        QCOMPARE(DriveOf("/media/user/USB STICK/photos", drives), std::string("/media/user/USB STICK"));
        // A drive must match whole path components, so "/homework" belongs to "/", not to "/home".
        QCOMPARE(DriveOf("/homework", drives), std::string("/"));
        // The current directory is kept when it lies on the chosen drive; otherwise the drive's
        // own mount point is returned.
        QCOMPARE(DriveDirectory("/home", "/home/me/pics", drives), std::string("/home/me/pics"));
        QCOMPARE(DriveDirectory("/mnt/share", "/home/me/pics", drives), std::string("/mnt/share"));
    }

    // The window's volumes (as Qt lists them) go through the same rules.
    void drivesFromVolumes()
    {
        // The repeated /dev/sdb1 entry must appear once, and the result is sorted and drops
        // /boot/efi and tmpfs, as the mount-table rules do.
        const std::vector<Volume> volumes {{"/dev/vda1", "/"}, {"/dev/sdc1", "/media/me/CARD"},
            {"/dev/vda3", "/boot/efi"}, {"tmpfs", "/run/user/1000"}, {"/dev/sdb1", "/media/me/BACKUP"},
            {"/dev/sdb1", "/media/me/BACKUP"}};
        QCOMPARE(DrivesFromVolumes(volumes), (std::vector<std::string> {"/", "/media/me/BACKUP", "/media/me/CARD"}));
        // With no volumes at all, "/" is still returned.
        QCOMPARE(DrivesFromVolumes({}), std::vector<std::string> {"/"});
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        // A relative path is joined onto current, "." and ".." parts are collapsed, a trailing
        // separator is dropped, and ".." above the root stays at "/".
        QTest::newRow("relative") << "a.png"
                                  << "/home/me"
                                  << "/home/me/a.png";
        QTest::newRow("dot parts") << "./pics/../a.png"
                                   << "/home/me/"
                                   << "/home/me/a.png";
        QTest::newRow("absolute") << "/media/x/b.jpg"
                                  << "/home/me"
                                  << "/media/x/b.jpg";
        QTest::newRow("trailing separator") << "pics/"
                                            << "/home/me"
                                            << "/home/me/pics";
        QTest::newRow("above the root") << "../../a.png"
                                        << "/"
                                        << "/a.png";
    }
    void absolutePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(AbsolutePath(path.toStdString(), current.toStdString())), expected);
    }
};

QTEST_APPLESS_MAIN(FileChooserTest)
#include "test_file_chooser.moc"
