#pragma once

#include <cstdint>
#include <string>

namespace lumivex {

// lumivex-render's progress line, without the program's name: "frame 40 of
// 300 (13%)", and on a terminal also the speed and the time left, measured
// over `elapsedSeconds` since frame 0: "frame 40 of 300 (13%), 20.0 fps,
// 0:13 left". The speed and time left appear once a frame is done and time
// has passed; the last line gives the speed only.
std::string ProgressText(std::int64_t done, std::int64_t total, double elapsedSeconds, bool terminal);

// A duration as a clock shows it: "0:07", "12:30", "1:02:03" (rounded up to
// the whole second, so that "0:00 left" is only ever said at the end).
std::string ClockText(double seconds);

} // namespace lumivex
