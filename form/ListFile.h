#pragma once

// A node list as a text file: what opening one reads and accepts, and saving
// one. The dialogs that ask for the file are the view's; everything that
// decides lives here, so that it is tested without a display.

#include "scene/ListFileReader.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumivex {

// Checks a file's bytes as a node list: UTF-8 text without zero bytes, no
// longer than NodeLimits::MaxListFileBytes, with no more lines than playback
// counts, and lines and text within what the box takes in one insertion.
// Opening is no paste: a list saved here opens again, whatever its length. The text comes back as the box holds it: a leading byte
// order mark dropped and every line break (CR LF, LF or a lone CR) made
// CR LF, so that a list saved by this program reads back byte for byte.
// An empty file is an empty list.
ListFileText CheckListFileBytes(std::string_view bytes);

// Reads the file at `path` (the file system's bytes, scene/ListFileReader.h)
// and checks it. Never holds more than MaxListFileBytes + 1 bytes of it, and
// reads nothing that is not a regular file (a pipe without a writer would
// block).
ListFileText ReadListFile(const std::string& path);

// Writes `text` to `path` whole or not at all (a temporary file renamed into
// place): an existing file keeps its old content when the save fails. Returns
// the reason of a failure in the system's words, or nothing.
std::optional<std::string> SaveListFile(const std::string& path, const std::string& text);

} // namespace lumivex
