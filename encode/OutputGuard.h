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

// Why nothing can be written where `output` goes, if so: the folder a file
// goes into is missing or cannot be written, or, for a PNG sequence, the
// nearest folder that exists on its way (the rest is made) cannot be. Told
// before the picture is read, as the writer would tell it at its start.
std::optional<ExportProblem> OutputFolderProblem(const std::string& output, OutputFormat format);

} // namespace lumivex
