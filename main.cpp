/*
 * Starts the desktop viewer only when a display is configured, otherwise printing a message and
 * returning 2 before any Qt object exists. It then names the application, builds the desktop
 * services with the help document candidates and an exit callback, and creates the main window
 * with the picture decoder and the working directory. The callback reaches the window through
 * `shown`, which is null until the window exists, so an exit before then only leaves the event
 * loop.
 */
#include "frame/PictureDecoder.h"
#include "window/view/GuardedApplication.h"
#include "window/view/MainWindow.h"
#include "window/view/QtDesktopServices.h"
#include "window/view/Resources.h"

#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

bool Set(const char* name)
{
    // A variable that is set but empty counts as unset.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without any of these Qt would abort while looking for a display.
bool HasDisplay()
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

std::string CurrentDirectory()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    // When the working directory cannot be read, the window starts at the root directory instead.
    return error ? std::string("/") : path.string();
}

void CentreOnScreen(QWidget& window)
{
    // A window that has no screen yet keeps its position.
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("lumivex: no display found; set DISPLAY or run under a desktop session\n", stderr);
        return 2;
    }
    lumivex::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivex"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivex"));
    QApplication::setWindowIcon(lumivex::AppIcon());

    lumivex::MainWindow* shown = nullptr;
    lumivex::QtDesktopServices desktop(lumivex::HelpDocumentCandidates(), [&shown] {
        // Ends at once: no further event is handled.
        if (shown)
            shown->End();
        QCoreApplication::exit(0);
    });
    lumivex::MainWindow window(desktop, lumivex::DecodePicture, CurrentDirectory());
    shown = &window;
    CentreOnScreen(window);
    window.show();
    return QApplication::exec();
}
