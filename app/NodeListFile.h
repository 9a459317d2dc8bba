#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace lumivex {

// The most of a node list file that can matter: playback counts 32,767 lines
// and reads at most 255 bytes of each, so 32,767 lines of 255 bytes and a
// CR LF: 8,421,119 bytes.
std::uintmax_t MaxNodeListBytes();

// Why a node list file is refused; what() is the message for the user.
class NodeListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file, read without ever holding more than MaxNodeListBytes + 1
// bytes. A folder, a device, a file that cannot be read or one longer than
// the bound is refused with a NodeListFileError. A pipe is read like a file.
// The path "-" reads standard input (a terminal too), with the same bound;
// while it waits for input, `stop` is asked five times a second and, when it
// says so, the reading ends with what it has.
std::string ReadNodeListFile(const std::string& path, const std::function<bool()>& stop = {});

} // namespace lumivex
