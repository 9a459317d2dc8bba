/*
 * Turns the mount table into browsable drives and reads directories and files for the lists.
 * ListDrives reads /proc/self/mounts, VolumesFromMountTable splits out device and mount point, and
 * DrivesFromVolumes filters them and keeps "/" first. DriveOf and DriveDirectory map a path back
 * to its drive by the longest match. ListDirectoryRows and ListFiles skip names starting with '.'
 * and order their results with SortLikeFileManager, whose ties fall back to NameLess.
 */
#include "frame/FileChooser.h"

#include <QCollator>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace lumivex {

namespace {

// The mount table writes blanks and backslashes in paths as octal escapes.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Three octal digits make one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a blank; the +=
            // 3 and the loop's ++i step past all four characters.
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBrowsableMount(const std::string& device, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return false; // listed first anyway
    // Anything under the usual user mount folders is browsable whatever its device, such as a
    // stick at /media/usb.
    for (const char* user : {"/media/", "/mnt/", "/run/media/"})
        if (StartsWith(mountPoint, user))
            return true;
    if (mountPoint == "/mnt" || mountPoint == "/media")
        return true;
    // System trees are refused both as themselves and for anything under them; the appended '/'
    // keeps /variety from matching /var.
    for (const char* system : {"/boot", "/proc", "/sys", "/dev", "/run", "/snap", "/var", "/usr", "/tmp", "/etc"})
        if (mountPoint == system || StartsWith(mountPoint, std::string(system) + "/"))
            return false;
    // Any other mount point counts only when a /dev/ device backs it, so tmpfs or proc mounted
    // elsewhere stay out.
    return StartsWith(device, "/dev/");
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool MatchesOne(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with backtracking to the last '*'.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool NameLess(const std::string& a, const std::string& b)
{
    // Bytes compare unsigned, so names in other scripts sort after ASCII ones.
    const auto lowerLess
        = [](char x, char y) { return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y)); };
    // Case-folded order decides first; only names equal when folded reach the byte compare below,
    // where "A" precedes "a" because 65 is less than 97.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess))
        return false;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

} // namespace

void SortLikeFileManager(std::vector<std::string>& names, const QLocale& locale)
{
    // Qt collates the C locale by code points, numbers too: a file manager
    // there still orders as the language-neutral rules do.
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each name's key once, not at every comparison.
    struct Keyed {
        QCollatorSortKey Key;
        std::string Name;
    };
    // Each name is moved into keyed, so names holds moved-from strings until the loop at the end
    // writes the sorted ones back, one for one.
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (auto& name : names)
        keyed.push_back({collator.sortKey(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))),
            std::move(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.Key.compare(b.Key);
        // Collator ties, such as names differing only in case, fall to NameLess, so the result is
        // fixed by the bytes and does not depend on std::sort, which is not stable.
        return order != 0 ? order < 0 : NameLess(a.Name, b.Name);
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].Name);
}

std::vector<Volume> VolumesFromMountTable(std::string_view mountTable)
{
    std::vector<Volume> volumes;
    // Lines with fewer than two fields are skipped; fields after the mount point (type, options)
    // are ignored.
    std::istringstream lines {std::string(mountTable)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (fields >> device >> mountPoint)
            volumes.push_back({device, Unescape(mountPoint)});
    }
    return volumes;
}

std::vector<std::string> DrivesFromVolumes(const std::vector<Volume>& volumes)
{
    // "/" stays at the front and is left out of the sort; a mount point listed twice, for two
    // devices or two mounts, is kept once by the find.
    std::vector<std::string> drives {"/"};
    for (const auto& [device, mountPoint] : volumes)
        if (IsBrowsableMount(device, mountPoint) && std::find(drives.begin(), drives.end(), mountPoint) == drives.end())
            drives.push_back(mountPoint);
    std::sort(drives.begin() + 1, drives.end(), NameLess);
    return drives;
}

std::vector<std::string> DrivesFromMountTable(std::string_view mountTable)
{
    return DrivesFromVolumes(VolumesFromMountTable(mountTable));
}

std::vector<std::string> ListDrives()
{
    std::ifstream in("/proc/self/mounts");
    std::stringstream table;
    table << in.rdbuf();
    // An empty table still yields the list holding only "/".
    return DrivesFromMountTable(table.str());
}

std::string DriveOf(const std::string& path, const std::vector<std::string>& drives)
{
    std::string best = "/";
    for (const auto& drive : drives) {
        // The prefix must end at a separator: with drive "/mnt/usb", path "/mnt/usb2" is not
        // contained because path[8] is '2'; a drive ending in '/', like "/", contains every
        // absolute path. When path equals drive the first test answers, so path[drive.size()] is
        // read only on a longer path.
        const bool contains
            = path == drive || (StartsWith(path, drive) && (drive.back() == '/' || path[drive.size()] == '/'));
        // The longest containing drive wins, so a volume mounted at /media/x/inner beats /media/x
        // for paths inside it.
        if (contains && drive.size() > best.size())
            best = drive;
    }
    return best;
}

std::string DriveDirectory(
    const std::string& drive, const std::string& currentDirectory, const std::vector<std::string>& drives)
{
    return DriveOf(currentDirectory, drives) == drive ? currentDirectory : drive;
}

DirectoryRows ListDirectoryRows(const std::string& path)
{
    DirectoryRows rows;
    fs::path current;
    // Appending part by part yields each ancestor: "/home/u" gives "/", "/home", "/home/u"; the
    // empty part a trailing separator produces is not added.
    for (const auto& part : fs::path(path)) {
        current /= part;
        if (!part.empty())
            rows.Ancestors.push_back(current.string());
    }
    // An empty path has no parts, so the rows still start at "/".
    if (rows.Ancestors.empty())
        rows.Ancestors.push_back("/");
    std::error_code error;
    // An error ends the listing quietly: an unreadable folder gives the children read so far, and
    // the ancestors still show.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // An entry whose type cannot be read is left out through typeError instead of stopping the
        // loop.
        if (!name.empty() && name.front() != '.' && it->is_directory(typeError))
            rows.Children.push_back(it->path().string());
    }
    SortLikeFileManager(rows.Children);
    return rows;
}

std::vector<std::string> ListFiles(const std::string& path, const std::string& pattern)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!name.empty() && name.front() != '.' && it->is_regular_file(typeError) && MatchesPattern(name, pattern))
            names.push_back(name);
    }
    SortLikeFileManager(names);
    return names;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    std::size_t start = 0;
    // The <= lets the piece after the last ';' be tried; empty pieces from ";;" or a trailing ';'
    // are skipped. For "*.jpg;*.png" it tries "*.jpg", then "*.png" with end at 11, then stops at
    // start 12. An empty pattern matches nothing.
    while (start <= pattern.size()) {
        const std::size_t end = std::min(pattern.find(';', start), pattern.size());
        const std::string_view one = pattern.substr(start, end - start);
        if (!one.empty() && MatchesOne(name, one))
            return true;
        start = end + 1;
    }
    return false;
}

std::string JoinPath(std::string directory, const std::string& name)
{
    // An empty directory turns into "/" followed by the name.
    if (directory.empty() || directory.back() != PathSeparator)
        directory += PathSeparator;
    return directory + name;
}

std::string AbsolutePath(const std::string& path, const std::string& currentDirectory)
{
    fs::path full(path);
    // A relative path with no current directory is resolved from "/".
    if (full.is_relative())
        full = fs::path(currentDirectory.empty() ? std::string(1, PathSeparator) : currentDirectory) / full;
    std::string normal = full.lexically_normal().string();
    // lexically_normal keeps a trailing separator, as in "/a/b/.." giving "/a/"; it is stripped
    // here, while "/" itself stays.
    while (normal.size() > 1 && normal.back() == PathSeparator)
        normal.pop_back();
    return normal;
}

} // namespace lumivex
