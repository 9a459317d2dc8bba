#pragma once

#include <QApplication>

#include <csignal>
#include <functional>

namespace lumivex {

// The application object. Whatever escapes the handling of one event ends
// that event only: the program never terminates because of an event.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }
    bool notify(QObject* receiver, QEvent* event) override;
};

// While one lives, the signals that end a session (SIGTERM at a logout,
// SIGHUP when its terminal goes, SIGINT from the interrupt key) do not end
// the program where it stands: each calls `stop` on the user-interface
// thread, through the event loop, so that a running export is cancelled
// and removes its temporary file before the program quits. A second signal
// while it stops ends the program at once. One at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> stop);
    ~StopSignals(); // the signals' default actions again
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

private:
    class Notifier;
    Notifier* notifier_ = nullptr;
};

} // namespace lumivex
