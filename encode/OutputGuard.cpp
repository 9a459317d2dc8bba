#include "encode/OutputGuard.h"

#include <filesystem>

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
        if (fs::equivalent(output, input, error))
            return refusal;
        if (format != OutputFormat::PngSequence)
            continue;
        // Where the input really lies, through any links.
        const fs::path real = fs::weakly_canonical(input, error);
        if (error)
            continue;
        if (IsPngFrameName(real.filename().string()) && fs::equivalent(real.parent_path(), output, error))
            return refusal;
    }
    return std::nullopt;
}

} // namespace lumivex
