/*
 * Fetches a Debian package's files without installing anything. `apt-get download` puts the .deb
 * in cache/downloads, `dpkg-deb -x` unpacks it into cache/unpacking, and only the `keep`
 * sub-directory is moved under cache/package. An empty `.unpacked` marker written at the end lets
 * later calls return at once. Each failure returns an error text with an empty Root.
 */
#include "DebianPackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace lumivex::evidence {

namespace {

// Runs a program to its end; returns an error text, empty on success.
QString Run(const QString& program, const QStringList& arguments, const QString& directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // A download that stalls must not stall the test run for ever.
    constexpr int GenerousMilliseconds = 10 * 60 * 1000;
    if (!process.waitForStarted())
        return program + " cannot be started";
    // On timeout the process is killed and then waited for, so it is not left running.
    if (!process.waitForFinished(GenerousMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return program + " did not finish";
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Only the last line of standard error is kept in the message.
        return program + " " + arguments.join(' ') + " failed: " + output.section('\n', -1);
    }
    return {};
}

} // namespace

UnpackedPackage FetchDebianPackage(const QString& package, const QString& keep, const QString& cache)
{
    const QString root = cache + "/" + package;
    const QString marker = root + "/.unpacked";
    // The marker is written only after the move, so a run that stopped earlier leaves no marker
    // and starts over.
    if (QFile::exists(marker))
        return {root + "/" + keep, {}};

    const QString downloads = cache + "/downloads";
    // Leftovers from earlier runs are removed first, so the single-file check below sees only this
    // download.
    QDir(downloads).removeRecursively();
    QDir(root).removeRecursively();
    if (!QDir().mkpath(downloads))
        return {{}, "cannot make " + downloads};
    if (QString error = Run("apt-get", {"download", package}, downloads); !error.isEmpty())
        return {{}, error};
    const QStringList debs = QDir(downloads).entryList({package + "_*.deb"}, QDir::Files);
    // Zero or several matching .deb files both fail, since either none or more than one could be
    // unpacked.
    if (debs.size() != 1)
        return {{}, "apt-get download " + package + " left no single package file"};

    const QString unpacked = cache + "/unpacking";
    QDir(unpacked).removeRecursively();
    if (QString error = Run("dpkg-deb", {"-x", downloads + "/" + debs.front(), unpacked}, cache); !error.isEmpty())
        return {{}, error};
    if (!QDir(unpacked + "/" + keep).exists())
        return {{}, package + " has no " + keep};
    // rename needs the kept path's parent directories to exist.
    QDir().mkpath(QFileInfo(root + "/" + keep).path());
    if (!QDir().rename(unpacked + "/" + keep, root + "/" + keep))
        return {{}, "cannot move the unpacked files into " + root};
    QDir(unpacked).removeRecursively();
    QDir(downloads).removeRecursively();
    QFile done(marker);
    if (!done.open(QIODevice::WriteOnly))
        return {{}, "cannot write " + marker};
    return {root + "/" + keep, {}};
}

} // namespace lumivex::evidence
