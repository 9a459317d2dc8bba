#include "encode/LibraryMessages.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <iterator>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(LibraryLog, "lumivex.export.library", QtWarningMsg)

namespace lumivex {

namespace {

std::mutex errorMutex;
std::string lastError;
std::uint64_t errorCount = 0;

void NoteError(std::string text)
{
    const std::lock_guard lock(errorMutex);
    lastError = std::move(text);
    ++errorCount;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// FFmpeg's log: a message may come in pieces; a line ends at its '\n'.
void OnLibavMessage(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_WARNING)
        return; // statistics and progress
    char piece[1024];
    std::vsnprintf(piece, sizeof piece, format, arguments);
    thread_local std::string line;
    if (line.empty() && context) {
        const AVClass* kind = *static_cast<AVClass* const*>(context);
        if (kind && kind->item_name)
            line = std::string(kind->item_name(context)) + ": ";
    }
    line += piece;
    if (line.empty() || line.back() != '\n')
        return;
    const std::string text = Trimmed(std::exchange(line, {}));
    if (level <= AV_LOG_ERROR)
        NoteError(text);
    qCInfo(LibraryLog).noquote() << text.c_str();
}

// How the lines begin that x264 and SVT-AV1 print straight to standard
// error ("x264 [error]: ...", "Svt[error]: ..."). SVT-AV1 could be told to
// write into a file of its own instead (SVT_LOG_FILE), but it keeps its
// lines in a buffer of the C library until its own end, so its reason for a
// failure would come too late.
constexpr std::string_view Prefixes[] = {"x264 [", "Svt["};

// Standard error, while encoders run, goes through a pipe read by a thread
// of its own: lines that begin as x264's or SVT-AV1's do are taken out, all else is
// written on to where standard error went before, at once, line or not (a
// progress line rewritten with '\r' shows as it comes).
class StandardErrorFilter {
public:
    void Start()
    {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ < 0)
            return; // no standard error: nothing to keep clean
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ::close(std::exchange(saved_, -1));
            return;
        }
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
            for (const int fd : {ends[0], ends[1], wake_, std::exchange(saved_, -1)})
                if (fd >= 0)
                    ::close(fd);
            wake_ = -1;
            return;
        }
        ::close(ends[1]);
        read_ = ends[0];
        stopping_ = false;
        // The thread takes no signal: they stay for the program's threads.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        thread_ = std::thread([this] { Run(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Stop()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        Wake();
        thread_.join();
        for (const int fd : {read_, wake_, saved_})
            ::close(fd);
        read_ = wake_ = saved_ = -1;
        std::vector<std::string> taken;
        {
            const std::lock_guard lock(mutex_);
            taken.swap(taken_);
        }
        // Logged only now: a log line written to the pipe by its own reader
        // could wait forever on a full pipe.
        for (const std::string& line : taken)
            qCInfo(LibraryLog).noquote() << line.c_str();
    }

    // Returns once every byte written to standard error before it was called
    // has been sorted.
    void Sync()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        std::unique_lock lock(mutex_);
        const std::uint64_t asked = ++syncAsked_;
        lock.unlock();
        Wake();
        lock.lock();
        synced_.wait(lock, [&] { return syncDone_ >= asked; });
    }

private:
    void Wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_, &one, sizeof one);
    }

    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{read_, POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            Drain();
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t ignored = ::read(wake_, &count, sizeof count);
                Drain(); // what was written before the wake
                const std::lock_guard lock(mutex_);
                syncDone_ = syncAsked_;
                synced_.notify_all();
                if (stopping_)
                    break;
            }
        }
        if (!held_.empty()) {
            if (taking_)
                Take();
            else
                Pass(held_);
        }
        held_.clear();
        taking_ = false;
        const std::lock_guard lock(mutex_);
        syncDone_ = syncAsked_;
        synced_.notify_all();
    }

    void Drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(read_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            Sort(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    }

    void Sort(std::string_view bytes)
    {
        std::string passing;
        for (const char c : bytes) {
            if (taking_) {
                held_ += c;
                if (c == '\n')
                    Take();
            } else if (atLineStart_) {
                held_ += c;
                const auto begins = [this](std::string_view prefix) { return prefix.substr(0, held_.size()) == held_; };
                if (std::any_of(std::begin(Prefixes), std::end(Prefixes), begins)) {
                    taking_ = std::any_of(
                        std::begin(Prefixes), std::end(Prefixes), [this](std::string_view p) { return p == held_; });
                    continue;
                }
                passing += held_;
                held_.clear();
                atLineStart_ = c == '\n';
            } else {
                passing += c;
                atLineStart_ = c == '\n';
            }
        }
        Pass(passing);
    }

    void Take()
    {
        std::string line = Trimmed(std::exchange(held_, {}));
        taking_ = false;
        atLineStart_ = true;
        const std::size_t text = line.find("]: ");
        if (line.find("[error]") != std::string::npos)
            NoteError((line.starts_with("Svt[") ? "SVT-AV1: " : "x264: ")
                + line.substr(text == std::string::npos ? 0 : text + 3));
        const std::lock_guard lock(mutex_);
        taken_.push_back(std::move(line));
    }

    void Pass(std::string_view bytes) const
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(saved_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return; // standard error is gone: so is what it would have shown
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int saved_ = -1;
    int read_ = -1;
    int wake_ = -1;
    std::thread thread_;
    // The reading thread's own.
    std::string held_;
    bool atLineStart_ = true;
    bool taking_ = false;
    // Shared.
    std::mutex mutex_;
    std::condition_variable synced_;
    std::uint64_t syncAsked_ = 0;
    std::uint64_t syncDone_ = 0;
    bool stopping_ = false;
    std::vector<std::string> taken_;
};

std::mutex usersMutex;
int users = 0;
// Never destroyed: an encoder still open when the program exits must not
// find it gone.
StandardErrorFilter& filter = *new StandardErrorFilter;

} // namespace

LibraryMessages::LibraryMessages()
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(OnLibavMessage); });
    {
        const std::lock_guard lock(usersMutex);
        if (users++ == 0)
            filter.Start();
    }
    const std::lock_guard lock(errorMutex);
    start_ = errorCount;
}

LibraryMessages::~LibraryMessages()
{
    const std::lock_guard lock(usersMutex);
    if (--users == 0)
        filter.Stop();
}

std::string LibraryMessages::LastError() const
{
    {
        const std::lock_guard lock(usersMutex);
        filter.Sync();
    }
    const std::lock_guard lock(errorMutex);
    return errorCount > start_ ? lastError : std::string();
}

std::string LibavText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace lumivex
