/*
 * Two guards around the Qt event loop. notify catches any exception thrown while an event is
 * handled, logs it and reports the event unhandled instead of letting it leave the loop.
 * StopSignals turns each signal in Handled into a call of the given stop function on the event
 * loop's thread: the handler writes the signal number into a socket pair, and a QSocketNotifier on
 * the read end reads it and calls stop. The write end and the signalled flag are file-level state,
 * shared by the handler and the StopSignals object.
 */
#include "view/GuardedApplication.h"

#include "form/FormLog.h"
#include "view/ViewLog.h"

#include <QEvent>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumivex {

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qCWarning(ViewLog) << "the handling of an event of type" << event->type()
                           << "ended by a failure:" << CaughtReason(std::current_exception());
    }
    // false tells Qt the event was not handled.
    return false;
}

namespace {

// The handler's end of the self-pipe, and whether a signal came already.
int signalWriteEnd = -1;
std::atomic<int> signalled = 0; // lock-free: safe in a signal handler
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    // A second signal while stopping falls to the signal's default action.
    if (signalled != 0) {
        // Asked again while stopping: as if there were no handler.
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    signalled = 1;
    // errno is saved because write may change it under the code the signal interrupted.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // The socket is non-blocking, so a full buffer drops the byte instead of stalling the handler.
    [[maybe_unused]] const ssize_t ignored = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

class StopSignals::Notifier : public QSocketNotifier {
public:
    Notifier(int readEnd, std::function<void(int)> stop)
        : QSocketNotifier(readEnd, QSocketNotifier::Read)
        , stop_(std::move(stop))
    {
        connect(this, &QSocketNotifier::activated, this, [this] {
            unsigned char byte = 0;
            // One byte per activation; a failed or short read does nothing.
            if (::read(static_cast<int>(socket()), &byte, 1) != 1)
                return;
            qCInfo(ViewLog) << "stopping on signal" << byte;
            stop_(byte);
        });
    }

private:
    std::function<void(int)> stop_;
};

StopSignals::StopSignals(std::function<void(int signal)> stop)
{
    int ends[2];
    // If the pair cannot be made, no handler is installed and notifier_ stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qCWarning(ViewLog) << "signals end the program at once: no socket pair:" << std::strerror(errno);
        return;
    }
    signalWriteEnd = ends[1];
    // Reset so this object's first signal is handled, not treated as a repeat.
    signalled = 0;
    notifier_ = new Notifier(ends[0], std::move(stop));
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal restart instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : Handled) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&handled, signal);
    }
    // A mask inherited from the starting process must not hold them back.
    ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

StopSignals::~StopSignals()
{
    if (!notifier_)
        return;
    // Default actions are restored before the ends close, so the handler never writes to a closed
    // descriptor.
    for (const int signal : Handled)
        std::signal(signal, SIG_DFL);
    const int readEnd = static_cast<int>(notifier_->socket());
    // The notifier is deleted before its socket is closed.
    delete notifier_;
    ::close(readEnd);
    ::close(std::exchange(signalWriteEnd, -1));
}

} // namespace lumivex
