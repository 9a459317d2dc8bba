#pragma once

// What the drive, directory and file lists show, read from the file system.
// The "drives" are the roots a user can browse: the root directory and the
// mounted volumes, removable ones included.

#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

inline constexpr char PathSeparator = '/';

// Mount points worth browsing, from a mount table in the form of
// /proc/self/mounts ("device mount-point type options ..."); "/" comes first.
std::vector<std::string> DrivesFromMountTable(std::string_view mountTable);
std::vector<std::string> ListDrives();

// The drive that holds `path`: the longest drive that is a prefix of it.
std::string DriveOf(const std::string& path, const std::vector<std::string>& drives);

// The directory a drive opens at: the current directory when it lies on that
// drive, otherwise the drive's root.
std::string DriveDirectory(
    const std::string& drive, const std::string& currentDirectory, const std::vector<std::string>& drives);

// The directory list's rows: the path from the root down to `path`, then the
// sub-directories of `path` (full paths, hidden ones left out, sorted).
struct DirectoryRows {
    std::vector<std::string> Ancestors; // "/" first, `path` last
    std::vector<std::string> Children;
};
DirectoryRows ListDirectoryRows(const std::string& path);

// Names of the regular files in `path` that match `pattern` ("*.jpg;*.png"),
// in any letter case, hidden files left out, sorted by name.
std::vector<std::string> ListFiles(const std::string& path, const std::string& pattern);

// Whether `name` matches one of the ';'-separated wildcard patterns ('*' and
// '?'), comparing ASCII letters without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// `directory` joined with `name` by one separator.
std::string JoinPath(std::string directory, const std::string& name);

} // namespace lumivex
