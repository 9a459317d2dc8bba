#pragma once

// What lumivex-render says on its standard error: its own lines, problems in
// its words with names quoted as a shell takes them back, exit statuses, the
// progress line; and the flag its stop signals set.

#include "encode/ExportProblem.h"
#include "export/ExitStatus.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

namespace lumivex {

// Set by the signal handler, read by the export's threads: a lock-free
// atomic is safe in both.
extern std::atomic<int> Interrupted;
static_assert(std::atomic<int>::is_always_lock_free);

// "lumivex-render: TEXT" on its own line of standard error.
void Say(const std::string& text);

// A name as a shell would take it back: as it is when it holds only
// printable characters, otherwise in $'...' with escapes, so that a line
// break in a name never splits the line a script reads.
std::string Quoted(const std::string& name);

// A problem told once, in the program's words, with the names it gives
// quoted as the program's other lines quote them; `where` (a story's line)
// goes before it.
void Tell(ExportProblem problem, const std::string& where = {});

// A field that holds no number reads as 0, as playback reads it; each such
// line is named once, so that a slip of the keyboard is seen. Changes
// nothing of the video nor of the exit status.
void WarnOfFieldsWithoutNumber(const std::vector<std::string>& nodeLines);

int ExitCodeOf(const ExportProblem& problem);

// Progress on stderr: on a terminal one line rewritten at each percent, with
// the speed and the time left; otherwise (a log) one line every ten percent.
// Returns false once a stop signal came.
class ProgressLine {
public:
    explicit ProgressLine(bool quiet)
        : quiet_(quiet)
    {
    }
    // `what` (a story's shot) is named after the figures; a new one shows a new line in a log.
    bool operator()(std::int64_t done, std::int64_t total, const std::string& what = {});
    // Ends a line left open by an export that stopped.
    void End();

private:
    bool quiet_ = false;
    bool terminal_ = isatty(STDERR_FILENO) != 0;
    int shown_ = -100;
    std::string what_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace lumivex
