/*
 * Turns a refusal of the node list file into lumivex-render's one-line message, naming the file by
 * its path or, for "-", as standard input. The size limits quoted for a list that is too large are
 * read from NodeLimits.
 */
#include "app/NodeListFile.h"

#include "path/NodeLimits.h"

namespace lumivex {

std::string NodeListFileMessage(const ListFileRefusal& refusal, const std::string& path)
{
    using Kind = ListFileRefusal::Kind;
    const std::string name = path == "-" ? std::string("the node list on standard input") : "the node list " + path;
    switch (refusal.What) {
    case Kind::Unreadable:
        return "cannot read " + name + ": " + refusal.Reason;
    case Kind::Folder:
        return name + " is a folder, not a file";
    case Kind::NotAFile:
        return name + " is a device, not a file";
    case Kind::TooLarge:
        return name + " is longer than " + std::to_string(NodeLimits::MaxListFileBytes)
            + " bytes, more than playback can use (" + std::to_string(NodeLimits::MaxLineCount) + " lines of at most "
            + std::to_string(NodeLimits::LineBufferBytes) + " bytes each)";
    case Kind::Utf16:
        return name + " is UTF-16 text; a node list is UTF-8 text (save it as UTF-8)";
    // The box's checks: lumivex-render reads the list as playback does.
    case Kind::ZeroByte:
    case Kind::NotUtf8:
    case Kind::TooManyLines:
    case Kind::LineTooLong:
    case Kind::TextTooLong:
        // These content checks fall out of the switch to the bare "cannot read" message below,
        // which gives no reason.
        break;
    }
    return "cannot read " + name;
}

} // namespace lumivex
