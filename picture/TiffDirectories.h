#pragma once

#include <cstdint>
#include <vector>

namespace lumivex {

// What a TIFF's directories say of themselves, read from the file's bytes
// without libtiff: each page of the main chain with the reduced images
// (SubIFDs) it holds. The chain ends at its end, at an offset outside the
// file, at a directory already read (a chain that loops) or after
// TiffDirectoryLimit directories.
struct TiffDirectory {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // NewSubfileType's bit 0: the writer marked this image a reduced copy of
    // another (a pyramid's level), not a page of its own.
    bool Reduced = false;
};

struct TiffPage {
    TiffDirectory Image;
    std::vector<TiffDirectory> SubIfds;
};

inline constexpr int TiffDirectoryLimit = 64;

// Reads the directories of the open file `descriptor` by pread (its own
// position is left alone). An unreadable file or a header of another kind
// gives no pages.
std::vector<TiffPage> ReadTiffDirectories(int descriptor);

} // namespace lumivex
