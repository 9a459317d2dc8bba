/*
 * Checks an export's output path before anything is written. OutputOverwritesInput refuses an
 * output that is one of the inputs or, for a PNG sequence, holds one as a frame.
 * OutputFolderProblem tests that the folder taking new entries can be written.
 */
#include "encode/OutputGuard.h"

#include <filesystem>

#include <cerrno>
#include <unistd.h>

namespace lumivex {

std::optional<ExportProblem> OutputOverwritesInput(
    const std::string& output, OutputFormat format, const std::vector<std::string>& inputs)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(output, error))
        return std::nullopt; // a new file or folder replaces nothing
    for (const std::string& input : inputs) {
        if (input.empty())
            continue;
        const auto refusal = ExportProblem {ExportProblem::Kind::OutputIsInput, output, input, {}};
        // A missing input makes equivalent fail and return false, so only existing files match.
        if (fs::equivalent(output, input, error))
            return refusal;
        if (format != OutputFormat::PngSequence)
            continue;
        // Where the input really lies, through any links.
        const fs::path real = fs::weakly_canonical(input, error);
        if (error)
            continue;
        // An input named frame-00003.png inside the output folder would be replaced by the new
        // sequence.
        if (IsPngFrameName(real.filename().string()) && fs::equivalent(real.parent_path(), output, error))
            return refusal;
    }
    return std::nullopt;
}

std::optional<ExportProblem> OutputFolderProblem(const std::string& output, OutputFormat format)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::path(output).lexically_normal();
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path(); // "frames/" names the folder "frames"
    fs::path folder = path;
    // A file, or a sequence folder not yet made, needs its parent writable; an existing sequence
    // folder is tested itself.
    if (format != OutputFormat::PngSequence || !fs::is_directory(folder, error)) {
        folder = path.parent_path();
        // A sequence's missing folders are made, from the nearest that is.
        while (format == OutputFormat::PngSequence && !folder.empty() && !fs::exists(folder, error))
            folder = folder.parent_path();
    }
    if (folder.empty())
        folder = ".";
    // Adding entries needs both write and search rights, and errno then carries access's reason.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return FileProblem(errno, output);
    if (!fs::is_directory(folder, error))
        return FileProblem(ENOTDIR, output);
    return std::nullopt;
}

} // namespace lumivex
