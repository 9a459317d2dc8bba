/*
 * Puts a text browser filling the whole window, loads local help pages into it, and routes each
 * clicked link through Follow: web and mail links go to the injected opener, everything else is
 * resolved against the shown page. The window title tracks each loaded page's title.
 */
#include "view/HelpWindow.h"

#include "view/ViewTexts.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace lumivex {

HelpWindow::HelpWindow(UrlOpener openOutside)
    : openOutside_(std::move(openOutside))
{
    setWindowFlag(Qt::Window);
    // Closing only the help window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(texts::HelpTitle);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Every link comes to Follow, which decides where it opens.
    browser_->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(720, 640);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::Follow);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? texts::HelpTitle : title);
    });
}

bool HelpWindow::IsOutside(const QUrl& link)
{
    // Lowercased, so "HTTPS" counts as outside too.
    const QString scheme = link.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void HelpWindow::Show(const QString& document)
{
    // A local file URL, so relative links in the page resolve beside it.
    browser_->setSource(QUrl::fromLocalFile(document));
    show();
    raise();
    activateWindow();
}

void HelpWindow::Follow(const QUrl& link)
{
    if (IsOutside(link)) {
        // With no opener, an outside link is dropped, not shown here.
        if (openOutside_)
            openOutside_(link);
        return;
    }
    // A page of the help, or a place in the one shown.
    browser_->setSource(browser_->source().resolved(link));
}

} // namespace lumivex
