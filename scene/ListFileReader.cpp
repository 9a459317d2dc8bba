#include "scene/ListFileReader.h"

#include "path/NodeLimits.h"
#include "path/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivex {

namespace {

using Kind = ListFileRefusal::Kind;

ListFileText Refused(Kind what, std::int64_t value = 0, std::int64_t limit = 0, std::string reason = {})
{
    return {{}, ListFileRefusal {what, value, limit, std::move(reason)}};
}

// Closes the descriptor when the reading ends, however it ends.
class OpenFile {
public:
    explicit OpenFile(int fd)
        : fd_(fd)
    {
    }
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

ListFileText ReadNodeListFile(const std::string& path, const ListFileReading& how)
{
    const bool standardInput = how.Streams && path == "-";
    // Standard input stays open: a copy of it is read and closed. A file is
    // opened without waiting, so that a pipe with no writer cannot hold the
    // open; the reading itself waits as usual.
    const OpenFile file(standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                      : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const int fd = file.Fd();
    if (fd < 0)
        return Refused(Kind::Unreadable, 0, 0, std::strerror(errno));
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return Refused(Kind::Unreadable, 0, 0, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return Refused(Kind::Folder);
    // Standard input may be a terminal or a socket: whatever it gives is read,
    // up to the bound.
    const bool pipe = S_ISFIFO(info.st_mode) && !standardInput;
    if (!S_ISREG(info.st_mode) && !standardInput && !(how.Streams && pipe))
        return Refused(Kind::NotAFile);
    const std::uint64_t bound = NodeLimits::MaxListFileBytes;
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > bound)
        return Refused(Kind::TooLarge, info.st_size, static_cast<std::int64_t>(bound));
    if (pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // The file may grow while it is read: never more than one byte past the
    // bound is kept, which is enough to refuse it.
    std::string text;
    char buffer[65536];
    for (;;) {
        const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, bound + 1 - text.size()));
        if (how.Stop) {
            pollfd ready {fd, POLLIN, 0};
            if (::poll(&ready, 1, 200) == 0) {
                if (how.Stop())
                    break;
                continue;
            }
        }
        const ssize_t got = ::read(fd, buffer, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Refused(Kind::Unreadable, 0, 0, std::strerror(errno));
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > bound)
            return Refused(Kind::TooLarge, static_cast<std::int64_t>(text.size()), static_cast<std::int64_t>(bound));
    }
    if (LooksLikeUtf16(text))
        return Refused(Kind::Utf16);
    return {std::move(text), std::nullopt};
}

} // namespace lumivex
