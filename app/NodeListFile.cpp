#include "app/NodeListFile.h"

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

std::uintmax_t MaxNodeListBytes()
{
    return NodeLimits::MaxListFileBytes;
}

std::string ReadNodeListFile(const std::string& path, const std::function<bool()>& stop)
{
    const bool standardInput = path == "-";
    const std::string name = standardInput ? std::string("the node list on standard input") : "the node list " + path;
    // Standard input stays open: it is not this function's to close.
    const int fd = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw NodeListFileError("cannot read " + name + ": " + std::strerror(errno));
    struct stat info { };
    const bool known = ::fstat(fd, &info) == 0;
    // Standard input may be a terminal or a socket: whatever it gives is read,
    // up to the bound.
    const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode);
    if (!known || S_ISDIR(info.st_mode) || (device && !standardInput)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        throw NodeListFileError(name + (folder ? " is a folder, not a file" : " is a device, not a file"));
    }
    // Opened without waiting so that a pipe with no writer cannot hold the
    // open; the reading itself waits as usual.
    if (!standardInput)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    const std::uintmax_t bound = MaxNodeListBytes();
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t room
            = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buffer, bound + 1 - text.size()));
        if (stop) {
            pollfd ready {fd, POLLIN, 0};
            if (::poll(&ready, 1, 200) == 0) {
                if (stop())
                    break;
                continue;
            }
        }
        const ssize_t got = ::read(fd, buffer, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw NodeListFileError("cannot read " + name + ": " + std::strerror(error));
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > bound) {
            ::close(fd);
            throw NodeListFileError(name + " is longer than " + std::to_string(bound)
                + " bytes, more than playback can use (" + std::to_string(NodeLimits::MaxLineCount)
                + " lines of at most " + std::to_string(NodeLimits::LineBufferBytes) + " bytes each)");
        }
    }
    ::close(fd);
    if (LooksLikeUtf16(text))
        throw NodeListFileError(name + " is UTF-16 text; a node list is UTF-8 text (save it as UTF-8)");
    return text;
}

} // namespace lumivex
