#pragma once

#include "form/Form1.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace lumivex {

inline const QString HelpDocumentName = QStringLiteral("说明.html");

// Where the help document may be, in the order they are tried, for a
// program in programDir: the installed data (share/lumivex beside the bin
// folder) and, only when programDir is a build tree (it holds the build's
// CMakeCache.txt), the build's copy in programDir/share/lumivex. Never the
// current directory, and no path of the build is compiled in: an installed
// program finds its own files or none.
std::vector<QString> HelpDocumentCandidates(const QString& programDir);

// The candidates for the running program (its applicationDirPath()).
std::vector<QString> HelpDocumentCandidates();

// The first candidate that is a readable file, or an empty string.
QString FindHelpDocument(const std::vector<QString>& candidates);

// Help and exit on a desktop: the help document opens in the desktop's own
// viewer, started without waiting and without a shell.
class QtDesktopServices : public DesktopServices {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    QtDesktopServices(std::vector<QString> helpCandidates, std::function<void()> quit, UrlOpener open = {});

    // A missing document or viewer changes nothing and reports nothing.
    void OpenHelp() override;
    void Quit() override;

private:
    std::vector<QString> helpCandidates_;
    std::function<void()> quit_;
    UrlOpener open_;
};

} // namespace lumivex
