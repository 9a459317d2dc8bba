#pragma once

#include "scene/ListFileReader.h"

#include <string>

namespace lumivex {

// lumivex-render's message for a node list file it cannot use (read by
// ReadNodeListFile with streams: a pipe, or standard input for "-"):
// "cannot read the node list PATH: ...", "... is a folder, not a file".
std::string NodeListFileMessage(const ListFileRefusal& refusal, const std::string& path);

} // namespace lumivex
