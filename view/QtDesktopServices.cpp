/*
 * Finds the help document and shows it in a HelpWindow that is made on first use and then reused.
 * When no candidate path is a readable file, it shows a warning that lists every path tried. The
 * given opener handles the help window's outside links.
 */
#include "view/QtDesktopServices.h"

#include "view/HelpWindow.h"
#include "view/ViewLog.h"
#include "view/ViewTexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace lumivex {

std::vector<QString> HelpDocumentCandidates(const QString& programDir)
{
    const QDir dir(programDir);
    // Only this first candidate goes through cleanPath, so ".." in the data path collapses; the
    // build-tree candidate is kept as joined.
    std::vector<QString> candidates {QDir::cleanPath(
        dir.filePath(QString::fromUtf8(LUMIVEX_DATA_FROM_BINARY) + QLatin1Char('/') + HelpDocumentName))};
    if (QFileInfo(dir.filePath(QStringLiteral("CMakeCache.txt"))).isFile())
        candidates.push_back(
            dir.filePath(QString::fromUtf8(LUMIVEX_DATA_IN_BUILD) + QLatin1Char('/') + HelpDocumentName));
    return candidates;
}

std::vector<QString> HelpDocumentCandidates()
{
    // With no application object there is no program folder, so there are no candidates and
    // OpenHelp reports a missing document that names no places.
    if (!QCoreApplication::instance())
        return {};
    return HelpDocumentCandidates(QCoreApplication::applicationDirPath());
}

QString FindHelpDocument(const std::vector<QString>& candidates)
{
    for (const auto& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

QtDesktopServices::QtDesktopServices(std::vector<QString> helpCandidates, std::function<void()> quit, UrlOpener open)
    : helpCandidates_(std::move(helpCandidates))
    , quit_(std::move(quit))
    , open_(std::move(open))
{
    if (!open_)
        open_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QtDesktopServices::~QtDesktopServices() = default;

void QtDesktopServices::OpenHelp()
{
    // The candidates are searched again on every call, so a document that appears after a failed
    // attempt is found the next time.
    const QString document = FindHelpDocument(helpCandidates_);
    if (document.isEmpty()) {
        QStringList places;
        for (const QString& candidate : helpCandidates_)
            places << QDir::toNativeSeparators(candidate);
        qCWarning(ViewLog) << "no help document at" << places;
        auto* box = new QMessageBox(QMessageBox::Warning, texts::HelpTitle, texts::HelpMissing.arg(places.join('\n')),
            QMessageBox::Ok, QApplication::activeWindow());
        box->setObjectName(QStringLiteral("HelpMissing"));
        // Nothing here keeps the pointer, so the box deletes itself once closed; its object name
        // lets it be found by name.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (!help_)
        help_ = std::make_unique<HelpWindow>(open_);
    help_->Show(document);
}

void QtDesktopServices::Quit()
{
    if (quit_)
        quit_();
}

} // namespace lumivex
