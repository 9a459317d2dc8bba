#pragma once

#include "picture/ColourProfile.h"
#include "picture/PictureRegion.h"
#include "picture/PictureRegionSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumivex {

// A HEIF/AVIF, WebP, TIFF or JPEG XL picture read through libvips, by the
// loader of the kind its content was told to be, never by libvips's own
// guess; a JPEG XL's first frame is decoded by libjxl itself, in pieces of
// the file (64 KiB), and handed to libvips. Opening reads the header only (no pixel
// is decoded), so that the declared size is checked against the limits
// first. Rows are read top down over a rectangle, reduced by a power of two
// where the file holds reduced copies (a TIFF's pyramid: pages or SubIFDs
// that its writer marked reduced) or its decoder scales while it decodes
// (WebP), floating-point samples read as 0 to 1,
// turned into sRGB (CMYK, grey and profiles Qt cannot use through lcms2,
// a CMYK file without a profile through a default CMYK profile) and handed
// over as premultiplied ARGB32, 16-bit channels rounded to 8 bits. A file cut
// short or damaged is refused while it is read.
class VipsPicture {
public:
    // Reads the header of the open file `descriptor` (libvips reads its own
    // duplicate of it). Throws Failure when libvips refuses the header.
    VipsPicture(int descriptor, PictureKind kind);
    ~VipsPicture();
    VipsPicture(const VipsPicture&) = delete;
    VipsPicture& operator=(const VipsPicture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // How the stored pixels turn upright: a TIFF's or a WebP's EXIF
    // orientation; HEIF and JPEG XL files come upright from their decoders.
    Orientation Turn() const { return turn_; }
    // 16 bits (or more) per channel.
    bool Deep() const { return deep_; }
    // Memory a decode takes besides the rows handed over: the whole picture
    // for kinds decoded whole (HEIF, WebP, JPEG XL), a band of tiles or
    // strips for a TIFF.
    std::int64_t WorkingBytes() const { return workingBytes_; }
    // The profile that is applied once the rows are resampled (one Qt can
    // use on 8-bit pixels); any other was applied while they were read.
    const ToSrgb& Colour() const { return colour_; }

    // The largest reduction, 1, 2, 4, ... that the file can be read at
    // while each side of `stored` stays at least the output's.
    int ReductionFor(PixelRect stored, int outWidth, int outHeight) const;

    using RowSink = std::function<void(const std::uint32_t* pixels)>;
    // Reads at 1 / reduction (each side then ceil(side / reduction) long)
    // rows firstRow to firstRow + rowCount - 1, each from column firstColumn
    // on, columnCount pixels, and hands them to the sink in order. Asks
    // DecodeStop between bands of rows. Throws Failure for a damaged or cut
    // short file.
    void Read(int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const RowSink& sink);

    // As Read, with 16 bits a channel: premultiplied RGBA64 (QRgba64), the
    // profile applied while read.
    using DeepRowSink = std::function<void(const std::uint64_t* pixels)>;
    void ReadDeep(int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const DeepRowSink& sink);

    struct State;

private:
    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
    Orientation turn_;
    bool deep_ = false;
    std::int64_t workingBytes_ = 0;
    ToSrgb colour_;
};

} // namespace lumivex
