#pragma once

#include "form/Form1.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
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

class HelpWindow;

// Help and exit on a desktop: the help document opens in the program's own
// help window, which needs no browser; only its outside links go to the
// desktop (`open`, QDesktopServices::openUrl by default).
class QtDesktopServices : public DesktopServices {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    QtDesktopServices(std::vector<QString> helpCandidates, std::function<void()> quit, UrlOpener open = {});
    ~QtDesktopServices() override;

    // Shows the help window; a missing document gives a message (without
    // waiting for it to be read) that names the places looked in.
    void OpenHelp() override;
    void Quit() override;

    // The help window once help has been shown, else null.
    HelpWindow* Help() const { return help_.get(); }

private:
    std::vector<QString> helpCandidates_;
    std::function<void()> quit_;
    UrlOpener open_;
    std::unique_ptr<HelpWindow> help_;
};

} // namespace lumivex
