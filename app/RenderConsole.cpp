/*
 * Writes lumivex-render's lines on standard error. Say prefixes the program's name, and Quoted
 * puts any name holding control bytes into shell $'...' form. Tell quotes a problem's path (and,
 * for an output that is the input, its detail) before saying its English text. ExitCodeOf maps
 * problem kinds to exit statuses, and ProgressLine rewrites one line on a terminal or prints every
 * ten percent in a log, returning false once Interrupted is set.
 */
#include "app/RenderConsole.h"

#include "app/ProgressText.h"
#include "export/ExportTexts.h"
#include "path/LineSource.h"
#include "path/NodeLimits.h"
#include "path/NodeLine.h"

#include <algorithm>
#include <cstdio>

namespace lumivex {

std::atomic<int> Interrupted = 0;

void Say(const std::string& text)
{
    std::fprintf(stderr, "lumivex-render: %s\n", text.c_str());
}

std::string Quoted(const std::string& name)
{
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and above count as plain, so UTF-8 names stay as they are; only C0 control
        // bytes and DEL force quoting.
        return u < 0x20 || u == 0x7F;
    });
    if (plain)
        return name;
    std::string quoted = "$'";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        // Inside $'...' a bare single quote would end the quoted text, so it is escaped.
        case '\'':
            quoted += "\\'";
            break;
        default:
            // Any other control byte is written as a two-digit hex escape, so byte 0x1B becomes
            // \x1b.
            if (u < 0x20 || u == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", u);
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "'";
}

void Tell(ExportProblem problem, const std::string& where)
{
    problem.Path = Quoted(problem.Path);
    if (problem.What == ExportProblem::Kind::OutputIsInput)
        problem.Detail = Quoted(problem.Detail);
    Say(where + EnglishText(problem));
}

void WarnOfFieldsWithoutNumber(const std::vector<std::string>& nodeLines)
{
    constexpr int MostTold = 20;
    const FixedLines lines(nodeLines);
    // Lines past NodeLimits::MaxLineCount are not checked.
    const std::int32_t count = std::min(lines.LineCount(), std::int32_t {NodeLimits::MaxLineCount});
    int told = 0;
    int untold = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string line = lines.Line(i);
        const std::vector<PanFault::Field> fields = FieldsWithoutNumber(line);
        if (fields.empty())
            continue;
        // After 20 lines have been named, further ones are only counted, for one summary line at
        // the end.
        if (told == MostTold) {
            ++untold;
            continue;
        }
        ++told;
        std::string names;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // Joins the fields as a list: "X", "X and Y", "X, Y and speed".
            names += k == 0 ? "" : k + 1 == fields.size() ? " and " : ", ";
            names += fields[k] == PanFault::Field::X ? "X" : fields[k] == PanFault::Field::Y ? "Y" : "speed";
        }
        // A line longer than 60 bytes gets "..." after its cut text.
        const std::string shown = CutUtf8(line, 60) + (line.size() > 60 ? "..." : "");
        const std::string quoted = Quoted(shown);
        // Quoted returns the text unchanged when it has no control bytes; only then are plain
        // quotes added, so the text is never quoted twice.
        Say("line " + std::to_string(i + 1) + ": " + (quoted == shown ? "'" + shown + "'" : quoted)
            + " holds no number; " + names + (fields.size() == 1 ? " reads" : " read") + " as 0");
    }
    if (untold > 0)
        Say("and " + std::to_string(untold) + " more lines whose fields hold no number");
}

int ExitCodeOf(const ExportProblem& problem)
{
    switch (problem.What) {
    case ExportProblem::Kind::NoPicture:
    case ExportProblem::Kind::PictureMissing:
    case ExportProblem::Kind::PictureIsFolder:
    case ExportProblem::Kind::PictureNotAFile:
    case ExportProblem::Kind::PictureUnreadable:
    case ExportProblem::Kind::PictureChanged:
    case ExportProblem::Kind::PictureTooLarge:
    case ExportProblem::Kind::NodeList:
    case ExportProblem::Kind::AudioUnreadable:
        return ExitBadInput;
    case ExportProblem::Kind::UnknownFormat:
    case ExportProblem::Kind::FrameRateTooHigh:
    case ExportProblem::Kind::VideoSize:
    case ExportProblem::Kind::TooLarge:
    case ExportProblem::Kind::OptionOutOfRange:
    case ExportProblem::Kind::CrfNotForFormat:
    case ExportProblem::Kind::AudioNotForFormat:
    case ExportProblem::Kind::CodecNotForFormat:
    case ExportProblem::Kind::DepthNotForCodec:
        return ExitBadOptions;
    case ExportProblem::Kind::Cancelled:
        return ExitInterrupted;
    // Every kind not listed counts as a write failure.
    default:
        return ExitWriteFailed;
    }
}

bool ProgressLine::operator()(std::int64_t done, std::int64_t total, const std::string& what)
{
    // Quiet prints nothing but still reports a stop signal.
    if (quiet_)
        return Interrupted == 0;
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    // shown_ starts at -100, so the first call always prints. In a log, percents 13 and 19 both
    // give 1 after dividing by 10, so nothing new is printed until 20.
    const int step = terminal_ ? 1 : 10;
    // The clock restarts at frame 0, so each run that reports from 0 measures its own speed.
    if (done == 0)
        start_ = std::chrono::steady_clock::now();
    if (percent / step != shown_ / step || what != what_) {
        shown_ = percent;
        what_ = what;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        // "\033[K" clears what a longer line before left at the end.
        std::fprintf(stderr, "%slumivex-render: %s%s%s%s", terminal_ ? "\r" : "",
            ProgressText(done, total, elapsed.count(), terminal_).c_str(), what.empty() ? "" : (", " + what).c_str(),
            terminal_ ? "\033[K" : "", terminal_ && done < total ? "" : "\n");
        std::fflush(stderr);
    }
    return Interrupted == 0;
}

void ProgressLine::End()
{
    // Only a terminal line that stopped below 100% is still open; at 100% the newline was already
    // written.
    if (terminal_ && shown_ >= 0 && shown_ < 100)
        std::fputc('\n', stderr);
}

} // namespace lumivex
