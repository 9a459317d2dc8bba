/*
 * Chooses the output format from a path's ending or from what lies at it, caps GIF frame rates,
 * and names PNG frames. EarlierSequence finds an existing sequence by probing PngFrameName's names
 * frame by frame, one digit width at a time.
 */
#include "encode/OutputFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace lumivex {

namespace {

// The suffix must be given in lower case, because only the text's characters are lowered before
// comparing.
bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

std::optional<OutputFormat> FormatOfPath(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    // Suffixes are tested first, so an existing folder named "clip.mp4" still gives MP4.
    if (EndsWithNoCase(path, ".mp4"))
        return OutputFormat::Mp4;
    if (EndsWithNoCase(path, ".gif"))
        return OutputFormat::Gif;
    if (path.back() == '/')
        return OutputFormat::PngSequence;
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return OutputFormat::PngSequence;
    const std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && name.find('.') == std::string::npos)
        return OutputFormat::PngSequence;
    return std::nullopt;
}

bool FpsFits(OutputFormat format, int fps)
{
    return format != OutputFormat::Gif || fps <= GifMaxFps;
}

std::string PngFrameName(long long index, long long count)
{
    int digits = 5;
    // Adds one digit per power of ten: 99999 frames keep five digits, 100000 give six, and the
    // width stops at eighteen.
    for (long long limit = 100000; count >= limit && digits < 18; limit *= 10)
        ++digits;
    char name[48];
    std::snprintf(name, sizeof name, "frame-%0*lld.png", digits, index + 1);
    return name;
}

bool IsPngFrameName(const std::string& name)
{
    // Fifteen characters is the shortest name ("frame-", five digits, ".png"), and longer digit
    // runs also pass.
    if (name.size() < 15 || name.rfind("frame-", 0) != 0 || name.substr(name.size() - 4) != ".png")
        return false;
    for (std::size_t i = 6; i < name.size() - 4; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

std::vector<std::string> EarlierSequence(const std::string& folder)
{
    namespace fs = std::filesystem;
    const auto exists = [&](const std::string& name) {
        std::error_code error;
        return fs::is_regular_file(fs::path(folder) / name, error);
    };
    // A sequence of `count` frames names every frame with the digits its
    // count needs: five up to 99999 frames, six up to 999999, and so on.
    long long widthCount = 1;
    for (int digits = 5; digits <= 18; ++digits, widthCount *= 10) {
        std::vector<std::string> names;
        // This is the smallest count that uses this width: 1 for five digits, 100000 for six, and
        // ten times more for each further digit.
        const long long atLeast = digits == 5 ? 1 : widthCount * 10000;
        while (exists(PngFrameName(static_cast<long long>(names.size()), atLeast)))
            names.push_back(PngFrameName(static_cast<long long>(names.size()), atLeast));
        // A run shorter than its width's least count is no sequence, so a lone frame-000001.png is
        // skipped.
        if (!names.empty() && static_cast<long long>(names.size()) >= atLeast)
            return names;
        if (names.empty() && digits > 5)
            break;
    }
    return {};
}

bool HoldsPngFrames(const std::string& folder)
{
    return !EarlierSequence(folder).empty();
}

} // namespace lumivex
