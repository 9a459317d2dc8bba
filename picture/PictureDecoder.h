#pragma once

#include "base/Picture.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumivex {

// Most memory a load may take besides the shown region (a picture or region
// whose decode would take more is refused as PictureRefusal::OutOfMemory,
// its sides within PictureSideLimit or not): the whole picture of
// a BMP, GIF or interlaced PNG, which are decoded whole, or the coefficients
// of a JPEG sent in several scans. Enough for an 8000 x 6000 interlaced PNG or
// progressive JPEG; the decoder raises the image reader's own allocation
// limit to match.
inline constexpr std::int64_t DecodeWorkingLimit = std::int64_t {256} << 20;

// The side of the largest square picture that loads, as the messages name
// the limit.
inline constexpr int PictureSideLimit = 16384;

// Most pixels a picture may have (PictureSideLimit squared). A JPEG or a PNG that is not
// interlaced is decoded row by row at its full width down to the shown
// region, so this bounds the time a load takes; a header that declares more
// is refused before any decoding.
inline constexpr std::int64_t PicturePixelLimit = std::int64_t {PictureSideLimit} * PictureSideLimit;

// Decodes the part of a JPEG, BMP, GIF, PNG, HEIF/AVIF, WebP, TIFF or JPEG XL
// file (told by its content, not its name; a GIF's, WebP's or TIFF's first
// frame or page) that the limits let be shown, turned upright
// as its EXIF orientation says: Full* is the upright picture's size, Width x
// Height its top-left region that is decoded. Throws Failure for a file that
// is missing, of another kind, damaged, cut short or too large. Uses no
// window-system resources: it may run on any thread. The result's Source is
// the identity of the file decoded.
PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits);

// What a picture file's header says, read without decoding a pixel.
struct PictureFacts {
    int UprightWidth = 0; // the size the picture shows, turned upright
    int UprightHeight = 0;
    PictureKind Kind = PictureKind::Jpeg;
    int StoredWidth = 0; // the size as stored, before its EXIF turn
    int StoredHeight = 0;
    Orientation Turn;
    // Memory a decode takes besides its result: see PictureSourceFacts.
    std::int64_t WorkingBytes = 0;
    // The file these facts were read from (see FileIdentity).
    FileIdentity Identity;
};

// Reads the facts of the picture file at path. Throws Failure for a file that
// is missing, of another kind, damaged, cut short or too large, as
// DecodePicture does.
PictureFacts ReadPictureFacts(const std::string& path);

// About how much memory DecodeRegion takes for this request: the result, the
// decoder's own working memory, and a few rows.
std::int64_t DecodeRegionBytes(const PictureFacts& facts, PixelRect uprightRegion, int outWidth, int outHeight);

// Decodes the upright rectangle uprightRegion of the picture file at path,
// resampled to outWidth x outHeight: averaged over the exact area each output
// pixel covers when smaller than the region, an exact copy when equal. An
// output side may not be larger than the region's: callers interpolate above
// the picture's own size themselves. A JPEG is reduced by its decoder first
// (by 2, 4 or 8 while it is decoded) to the smallest size at or above the
// output, then resampled once; a PNG that is not interlaced is read and
// averaged row by row. The result has FullWidth x FullHeight the upright
// picture's size, Width x Height the output; it is not marked Fitted. Throws
// Failure as ReadPictureFacts does, for a region outside the picture or an
// output size out of range, and when DecodeRegionBytes is more than
// DecodeWorkingLimit. The result's Source is the identity of the file decoded,
// read when it was opened: a caller that must decode the file a picture was
// loaded from compares it with that picture's. Uses no window-system
// resources: it may run on any thread.
PictureHandle DecodeRegion(const std::string& path, PixelRect uprightRegion, int outWidth, int outHeight);

// The size a whole picture is held at, chosen from its upright size: Scaled
// to Width x Height, or not scaled at all. The scale itself is derived from
// the sizes (Picture::ScaleX/ScaleY).
struct HeldSize {
    int Width = 0;
    int Height = 0;
    bool Scaled = false;
};
using HeldSizeRule = std::function<HeldSize(int uprightWidth, int uprightHeight)>;

// As DecodePicture, except that a picture the rule scales is decoded whole
// at the rule's size as DecodeRegion does, and marked Fitted.
// The file is opened and inspected once.
PictureHandle DecodePicture(const std::string& path, const ShownLimits& limits, const HeldSizeRule& rule);

} // namespace lumivex
