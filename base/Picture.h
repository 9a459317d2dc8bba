#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumivex {

// What tells one picture file from another: where it lies (device and inode),
// its size, when it was last written, and a hash of its first and last
// blocks. Read from the open file a picture is decoded from, so that it
// describes the bytes decoded. A file written again, even with the same
// bytes, has another time and so another identity.
struct FileIdentity {
    static constexpr std::int64_t HashedBlock = 64 * 1024; // bytes hashed at each end

    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1; // -1: not read from a file
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::array<std::uint8_t, 32> Hash {}; // SHA-256 of the first and the last block

    bool Known() const { return Size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

// Decoded pixels of a picture, kept without any toolkit type so that the
// controls stay plain C++. Pixels are 0xAARRGGBB, premultiplied alpha, row by
// row without padding. FullWidth/FullHeight are the upright picture's own
// size; Width/Height what is held: either its top-left part at full detail
// (only the part that can ever be shown is decoded), or, when Fitted, the
// whole picture scaled down to Width x Height.
struct Picture {
    int FullWidth = 0;
    int FullHeight = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    bool Fitted = false;
    // The file the pixels were decoded from, as it was when it was opened;
    // not Known for a picture made otherwise.
    FileIdentity Source;

    // The one scale from file pixels to holder pixels, derived from the sizes:
    // 1 when the picture is held at full detail; for a fitted picture each
    // side's own factor (each side is rounded to whole pixels, so the two
    // may differ by a hair).
    double ScaleX() const { return Fitted && FullWidth > 0 ? static_cast<double>(Width) / FullWidth : 1.0; }
    double ScaleY() const { return Fitted && FullHeight > 0 ? static_cast<double>(Height) / FullHeight : 1.0; }
    // The size in pixels a holder that sizes itself to its picture takes.
    int HolderWidth() const { return Fitted ? Width : FullWidth; }
    int HolderHeight() const { return Fitted ? Height : FullHeight; }
};

using PictureHandle = std::shared_ptr<const Picture>;

} // namespace lumivex
