#pragma once

// What the drive, directory and file lists show, read from the file system.
// The "drives" are the roots a user can browse: the root directory and the
// mounted volumes, removable ones included.

#include <QLocale>

#include <string>
#include <string_view>
#include <vector>

namespace lumivex {

inline constexpr char PathSeparator = '/';

// A mounted file system: the device it comes from and where it is mounted.
struct Volume {
    std::string Device; // "/dev/sdb1", "tmpfs", ...
    std::string MountPoint;
};

// The volumes of a mount table in the form of /proc/self/mounts ("device
// mount-point type options ...").
std::vector<Volume> VolumesFromMountTable(std::string_view mountTable);

// Mount points worth browsing, "/" first, the others sorted by name.
std::vector<std::string> DrivesFromVolumes(const std::vector<Volume>& volumes);
std::vector<std::string> DrivesFromMountTable(std::string_view mountTable);
// The drives of this process's mount table.
std::vector<std::string> ListDrives();

// The drive that holds `path`: the longest drive that is a prefix of it.
std::string DriveOf(const std::string& path, const std::vector<std::string>& drives);

// The directory a drive opens at: the current directory when it lies on that
// drive, otherwise the drive's root.
std::string DriveDirectory(
    const std::string& drive, const std::string& currentDirectory, const std::vector<std::string>& drives);

// Sorts names (UTF-8 bytes) as a file manager does, by `locale`'s rules:
// numbers by their value ("photo2" before "photo10"), letters without regard
// to case, Chinese as the locale orders it (by pinyin for zh_CN); names equal
// by these rules keep a fixed order by their bytes.
void SortLikeFileManager(std::vector<std::string>& names, const QLocale& locale = QLocale());

// The directory list's rows: the path from the root down to `path`, then the
// sub-directories of `path` (full paths, hidden ones left out, sorted as a
// file manager does).
struct DirectoryRows {
    std::vector<std::string> Ancestors; // "/" first, `path` last
    std::vector<std::string> Children;
};
DirectoryRows ListDirectoryRows(const std::string& path);

// Names of the regular files in `path` that match `pattern` ("*.jpg;*.png"),
// in any letter case, hidden files left out, sorted as a file manager does.
std::vector<std::string> ListFiles(const std::string& path, const std::string& pattern);

// Whether `name` matches one of the ';'-separated wildcard patterns ('*' and
// '?'), comparing ASCII letters without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// `directory` joined with `name` by one separator.
std::string JoinPath(std::string directory, const std::string& name);

// `path` made absolute against `currentDirectory`, with "." and ".." parts
// and a trailing separator taken out (symbolic links stay as written).
std::string AbsolutePath(const std::string& path, const std::string& currentDirectory);

} // namespace lumivex
