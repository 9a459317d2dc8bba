#pragma once

// lumivex-render run as a user runs it, in a folder, for its exit code and
// what it told on standard error.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumivex::testing {

struct RenderRun {
    int ExitCode = -1; // -1: it did not end, or ended by a signal
    QString Err;
};

// `environment`, when not empty, replaces the program's environment.
inline RenderRun RunRender(
    const QString& dir, const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(dir);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMIVEX_RENDER), args);
    RenderRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace lumivex::testing
