#pragma once

#include "encode/ExportProblem.h"
#include "encode/OutputFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivex {

// Why writing `output` in `format` would destroy one of `inputs`, the files
// the export reads (the picture, the node list), if it would: the output is
// one of them (by any name: links count), or a folder of PNG frames holds one
// of them under a frame's name, which the new sequence would replace.
std::optional<ExportProblem> OutputOverwritesInput(
    const std::string& output, OutputFormat format, const std::vector<std::string>& inputs);

} // namespace lumivex
