#pragma once

#include <cstdint>

class QIODevice;

namespace lumivex {

// The kinds of picture file that load. HEIF holds HEIC and AVIF alike.
enum class PictureKind { Jpeg, Png, Bmp, Gif, Heif, WebP, Tiff, JpegXl };

// Kinds read through libvips (VipsPicture), whose facts come from its
// reading of their header.
bool ReadThroughVips(PictureKind kind);

// What a picture file's own bytes say before a pixel is decoded.
struct PictureSourceFacts {
    PictureKind Kind = PictureKind::Jpeg;
    // The size the header declares; for GIF the larger of its screen and its
    // first frame in each direction.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // Memory a decode takes besides the shown region: the whole picture for
    // the kinds that are decoded whole (BMP, GIF, interlaced PNG), the
    // coefficients of a JPEG sent in several scans (progressive), a few rows
    // for other PNGs and nothing for other JPEGs, which are decoded row by row.
    std::int64_t WorkingBytes = 0;
    // The data reaches as far as can be told before decoding: a JPEG its
    // first scan, a BMP all its pixel rows, a GIF the end of its first frame.
    // A PNG counts as complete here: its reader checks the chunks itself; a
    // JPEG's coded data is checked while it is decoded.
    bool Complete = false;
    // A PNG sent in passes over the whole picture.
    bool Interlaced = false;
    // Kinds read through libvips: only Kind is known here (Complete is set);
    // the rest is read by VipsPicture.
};

// Most pixels a TIFF may have: a scan is read in tiles or strips and, when it
// holds reduced copies, at the reduction each use needs, so that memory does
// not grow with its size. 2^31, e.g. a 40000 x 25000 scan with room to spare.
inline constexpr std::int64_t ScanPixelLimit = std::int64_t {1} << 31;

// The most bytes of a JPEG before its first scan begins: its segments
// (EXIF, colour profile, thumbnails) and stray bytes. Ample for any camera's
// or editor's file, and a bound on what a header scan reads however large
// the file.
inline constexpr std::int64_t JpegHeaderLimit = std::int64_t {64} << 20;

// a x b, or the largest value when that does not fit: headers may declare
// sizes whose products overflow.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b);

// Tells the kind of the file from its content, not its name, and reads its
// facts, from the start of the file (which is left at an unspecified place).
// Throws Failure for a file of another kind or a damaged header. Reads the
// file in small pieces: memory stays small however large the file, and reads
// only the header, never the pixel data, so that time stays small too.
PictureSourceFacts InspectPictureSource(QIODevice& file);

} // namespace lumivex
