#pragma once

// The command line of the window program, read before any display is opened
// so that --help and --version work without one.

#include <stdexcept>
#include <string>
#include <vector>

namespace lumivex {

struct WindowOptions {
    bool Help = false;
    bool Version = false;
    std::string Picture; // empty: start as usual, with nothing loaded
};

// Arguments without the program's name. Qt's own options (-platform NAME,
// -style NAME, -reverse, ...) are passed over: the application reads them.
// Throws std::invalid_argument with a message for the user on an unknown
// option or more than one picture.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args);

std::string WindowUsage();
std::string WindowVersion();

} // namespace lumivex
