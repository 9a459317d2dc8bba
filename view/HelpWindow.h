#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QTextBrowser;

namespace lumivex {

// The help document in the program's own window, so that F1 needs no
// browser: links within the help (its anchors, other local pages) are
// followed here; outside links (http, https, mailto) go to `openOutside`,
// the desktop's handler. A window of its own that does not keep the program
// running once the main window has gone.
class HelpWindow : public QWidget {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit HelpWindow(UrlOpener openOutside);

    // Loads `document` and shows the window in front, titled with the
    // document's title.
    void Show(const QString& document);

    QTextBrowser& Browser() { return *browser_; }

    // Whether a link leaves the help for the desktop.
    static bool IsOutside(const QUrl& link);

private:
    void Follow(const QUrl& link);

    QTextBrowser* browser_ = nullptr;
    UrlOpener openOutside_;
};

} // namespace lumivex
