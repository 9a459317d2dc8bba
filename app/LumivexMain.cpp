#include "app/PrivateSettings.h"
#include "app/QtTranslations.h"
#include "app/WindowOptions.h"
#include "base/Failure.h"
#include "frame/Loading.h"
#include "resources/Resources.h"
#include "resources/Translation.h"
#include "view/GuardedApplication.h"
#include "view/MainWindow.h"
#include "view/QtDesktopServices.h"
#include "view/StoryWindow.h"
#include "view/Utf8.h"

#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without any of these Qt would abort while looking for a display.
bool HasDisplay()
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

const std::string NoDisplay = "lumivex: no display found or reachable";
const std::string NoDisplayAdvice = "; set DISPLAY or run under a desktop session\n";

// While the application connects to the display, Qt's messages are held
// back: a display that cannot be reached makes Qt abort with several lines
// of its own, which become one clear line and exit status 2 instead.
class StartupMessages {
public:
    StartupMessages() { previous_ = qInstallMessageHandler(&StartupMessages::Hold); }
    ~StartupMessages()
    {
        qInstallMessageHandler(previous_);
        for (const auto& [type, text] : held_)
            previous_(type, QMessageLogContext(), text);
    }

private:
    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtFatalMsg) {
            // One line: ours, with the first reason Qt gave.
            std::string line = NoDisplay;
            if (!held_.empty())
                line += " (" + held_.front().second.simplified().left(200).toStdString() + ")";
            std::fputs((line + NoDisplayAdvice).c_str(), stderr);
            std::_Exit(lumivex::ExitWindowBadStart);
        }
        held_.emplace_back(type, text);
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> held_;
};

std::string CurrentDirectory()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string("/") : path.string();
}

void CentreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before the display is looked for: help and version need none.
    lumivex::WindowOptions options;
    try {
        options = lumivex::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const lumivex::Failure& failure) {
        if (failure.Kind() != lumivex::FailureKind::Option)
            throw;
        std::fprintf(stderr, "lumivex: %s\nTry 'lumivex --help'.\n", failure.what());
        return lumivex::ExitWindowBadStart;
    }
    if (options.Help || options.Version) {
        std::fputs((options.Help ? lumivex::WindowUsage() : lumivex::WindowVersion()).c_str(), stdout);
        return 0;
    }
    if (!HasDisplay()) {
        std::fputs((NoDisplay + NoDisplayAdvice).c_str(), stderr);
        return lumivex::ExitWindowBadStart;
    }
    std::optional<StartupMessages> startup(std::in_place);
    lumivex::GuardedApplication app(argc, argv);
    startup.reset();
    const lumivex::PrivateSettings settings;
    lumivex::InstallQtTranslations(app);
    // The program's own texts: English where the user's languages put it
    // before Chinese, else as written.
    lumivex::InstallTranslation(app, lumivex::PrefersEnglish(QLocale::system().uiLanguages()));
    // Also the class of WM_CLASS on X11 ("lumivex", "Lumivex"), which the
    // desktop entry's StartupWMClass names; on Wayland the desktop file name
    // is the application's id.
    QApplication::setApplicationName(QStringLiteral("Lumivex"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.lumivex.Lumivex"));
    QApplication::setWindowIcon(lumivex::AppIcon());

    lumivex::MainWindow* shown = nullptr;
    // A logout, a closed terminal or the interrupt key ends the program as
    // the window's close does, with the shell's status for the signal: an
    // export that runs is cancelled when the window goes, and removes its
    // temporary file.
    lumivex::StopSignals stops([&shown](int signal) {
        if (shown)
            shown->End();
        QCoreApplication::exit(128 + signal);
    });
    lumivex::QtDesktopServices desktop(lumivex::HelpDocumentCandidates(), [&shown] {
        // Ends at once: no further event is handled.
        if (shown)
            shown->End();
        QCoreApplication::exit(0);
    });
    lumivex::MainWindow window(desktop, lumivex::DecodeHolderPicture, CurrentDirectory());
    shown = &window;
    CentreOnScreen(window);
    window.show();
    if (!options.Picture.empty()) {
        // Once the window shows, as if the user picked it at once.
        QMetaObject::invokeMethod(
            &window, [&window, picture = options.Picture] { window.Form().OpenPicture(picture); },
            Qt::QueuedConnection);
    }
    if (!options.Story.empty()) {
        QMetaObject::invokeMethod(
            &window,
            [&window, story = options.Story] {
                lumivex::StoryWindow& stories = window.Stories();
                stories.show();
                stories.OpenFile(lumivex::NameText(story));
            },
            Qt::QueuedConnection);
    }
    return QApplication::exec();
}
