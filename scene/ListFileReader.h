#pragma once

// The one reader of node list files, for both programs: the window's open
// (form/ListFile.h checks what it reads) and lumivex-render's list, which may
// also come from a pipe or standard input. A refusal is a value: each
// program words it its own way.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lumivex {

// Why a file does not become the node list.
struct ListFileRefusal {
    enum class Kind {
        Unreadable, // cannot be opened or read; Reason says why
        Folder, // a folder
        NotAFile, // a device, a socket, or a pipe where only files are read
        TooLarge, // Value bytes, more than Limit (NodeLimits::MaxListFileBytes)
        ZeroByte, // a zero byte at byte Value (from 1): no text
        NotUtf8, // no UTF-8 from byte Value (from 1) on
        Utf16, // UTF-16 text (see LooksLikeUtf16)
        // Value lines, more than playback counts (Limit,
        // NodeLimits::MaxLineCount); an empty last line is not counted.
        TooManyLines,
        // The node list box's own limits, as a paste into it meets them:
        // characters of the longest line, or characters of the whole text,
        // more than Limit (NodeListBoxLimits).
        LineTooLong,
        TextTooLong,
    };
    Kind What = Kind::Unreadable;
    std::int64_t Value = 0;
    std::int64_t Limit = 0;
    std::string Reason; // the system's words, for Unreadable
};

// The list a file gives, or why it gives none.
struct ListFileText {
    std::string Text;
    std::optional<ListFileRefusal> Refusal;
};

// How a node list file is read.
struct ListFileReading {
    // Pipes are read too, until they end, and the path "-" reads standard
    // input (whatever it is: a terminal, a socket). Otherwise nothing but a
    // regular file is read (a pipe without a writer would block).
    bool Streams = false;
    // Asked five times a second while the input is awaited; when it says
    // so, the reading ends with what it has.
    std::function<bool()> Stop;
};

// The whole file's bytes, read without ever holding more than
// NodeLimits::MaxListFileBytes + 1 of them. Refused: a file that cannot be
// opened or read, a folder, a device or a socket (other than standard
// input), a file longer than the bound (a regular file by its size, before
// it is read), and UTF-16 text. Nothing else of the text is checked.
ListFileText ReadNodeListFile(const std::string& path, const ListFileReading& how = {});

} // namespace lumivex
