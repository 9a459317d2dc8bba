#pragma once

// The command line of the window program, read before any display is opened
// so that --help and --version work without one.

#include "app/CommandLine.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lumivex {

struct WindowOptions {
    bool Help = false;
    bool Version = false;
    std::string Picture; // empty: start as usual, with nothing loaded
    std::string Story; // --story FILE: the story window opens with it
};

// Arguments without the program's name. Qt's own options (-platform NAME,
// -style NAME, -reverse, ...) are passed over: the application reads them.
// Throws a Failure of kind Option with a message for the user on an unknown
// option or more than one picture.
// Exit codes of lumivex.
constexpr int ExitWindowClosed = 0;
constexpr int ExitWindowBadStart = 2; // a wrong command line, or no display

// The option table, for the check of the manual page.
std::span<const Option<WindowOptions>> WindowOptionRows();

WindowOptions ParseWindowOptions(const std::vector<std::string>& args);

std::string WindowUsage();
std::string WindowVersion();

} // namespace lumivex
