#pragma once

namespace lumivex {

// How lumivex-render ends, which its help and its option rows name.
constexpr int ExitDone = 0;
constexpr int ExitBadOptions = 2; // wrong command line
constexpr int ExitBadInput = 3; // picture, node list or music unusable
constexpr int ExitWriteFailed = 4; // output not written: it cannot be, or --no-clobber found one
constexpr int ExitEndedEarly = 5; // written, but the list has a fault that ends the pan early
constexpr int ExitInterrupted = 130;

} // namespace lumivex
