#include "picture/VipsPicture.h"

#include "base/Failure.h"
#include "picture/DecodeStop.h"
#include "picture/PictureFailures.h"
#include "picture/TiffDirectories.h"
#include "picture/VipsLibrary.h"

#include <QByteArray>
#include <QColorSpace>
#include <QLoggingCategory>
#include <QRgba64>

#include <jxl/decode.h>
#include <vips/vips.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace lumivex {

namespace {

Q_LOGGING_CATEGORY(VipsPictureLog, "lumivex.picture.vips")

// Owns one reference to a libvips object.
template <typename T> struct Unref {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using ImageRef = std::unique_ptr<VipsImage, Unref<VipsImage>>;
using SourceRef = std::unique_ptr<VipsSource, Unref<VipsSource>>;
using RegionRef = std::unique_ptr<VipsRegion, Unref<VipsRegion>>;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// libvips's own words for a file whose data ends early, from each
// decoder it calls.
bool SaysCutShort(const std::string& error)
{
    const std::string e = Lower(error);
    for (const char* words : {"truncat", "premature", "end of file", "unexpected end", "read error", "not enough data",
             "end of data", "out of data", "short read"})
        if (e.find(words) != std::string::npos)
            return true;
    return false;
}

// Refuses the picture with what libvips said, logged; `what` is the step.
[[noreturn]] void Refuse(const char* what)
{
    const std::string error = TakeVipsError();
    qCInfo(VipsPictureLog) << what << ":" << error.c_str();
    if (SaysCutShort(error))
        throw Failure(PictureRefusal::CutShort, "the picture file is cut short");
    throw Failure(PictureRefusal::Damaged, "the picture cannot be decoded");
}

// The image an operation makes: `make` is called with where to put it.
template <typename Make> ImageRef Made(const Make& make, const char* what)
{
    VipsImage* out = nullptr;
    const int result = make(&out);
    ImageRef owned(out);
    if (result != 0 || !owned)
        Refuse(what);
    return owned;
}

// EXIF orientations 1 to 8 as mirror, flip and quarter turn.
Orientation FromExif(int exif)
{
    switch (exif) {
    case 2:
        return {true, false, false};
    case 3:
        return {true, true, false};
    case 4:
        return {false, true, false};
    case 5:
        return {false, true, true};
    case 6:
        return {false, false, true};
    case 7:
        return {true, false, true};
    case 8:
        return {true, true, true};
    default:
        return {};
    }
}

int SampleBytes(VipsBandFormat format)
{
    return static_cast<int>(vips_format_sizeof(format));
}

QByteArray IccOf(VipsImage* image)
{
    const void* data = nullptr;
    size_t length = 0;
    if (!vips_image_get_typeof(image, VIPS_META_ICC_NAME)
        || vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0 || !data)
        return {};
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
}

// Whether Qt turns pixels of this profile into sRGB itself (an RGB matrix
// profile); the others go through lcms2.
bool QtConverts(const QByteArray& icc)
{
    return !icc.isEmpty() && QColorSpace::fromIccProfile(icc).isValid();
}

bool IsCmyk(VipsImage* image)
{
    return vips_image_get_interpretation(image) == VIPS_INTERPRETATION_CMYK && image->Bands >= 4;
}

// Interpretations whose 1 to 4 channels of 8 or 16 bits are read as they
// are (grey, grey and alpha, RGB, RGB and alpha).
bool ReadAsItIs(VipsImage* image)
{
    switch (vips_image_get_interpretation(image)) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
    case VIPS_INTERPRETATION_MULTIBAND:
        break;
    default:
        return false;
    }
    return (image->BandFmt == VIPS_FORMAT_UCHAR || image->BandFmt == VIPS_FORMAT_USHORT) && image->Bands <= 4;
}

// A JPEG XL file as libjxl reads it from the start of `descriptor`: the
// size it shows (turned upright as its orientation says), its channels,
// whether it keeps its colours as they are rather than in its XYB colours
// (a lossless picture, or a JPEG carried over: its decoder then keeps a
// plane of 32-bit samples a channel), the profile of the decoded pixels,
// and with `pixels` the first frame shown (an animation's first), 8 or 16
// bits a channel. Read in pieces of 64 KiB, asking DecodeStop between them:
// libjxl decodes what each piece completes, about 0.1 s of work at most for
// a lossy 6000 x 4000 photo (0.5 to 0.8 s for pieces of a MiB).
struct JxlFrame {
    int Width = 0;
    int Height = 0;
    int Bands = 0;
    bool Deep = false;
    bool KeepsItsColours = true;
    QByteArray Icc;
};

JxlFrame ReadJxl(int descriptor, std::vector<std::uint8_t>* pixels)
{
    const std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> owned(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    JxlDecoder* decoder = owned.get();
    if (!decoder)
        NoMemory();
    const int events = JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | (pixels ? JXL_DEC_FULL_IMAGE : 0);
    if (JxlDecoderSubscribeEvents(decoder, events) != JXL_DEC_SUCCESS)
        Undecodable();
    constexpr std::size_t Piece = std::size_t {64} << 10;
    std::vector<std::uint8_t> input;
    std::int64_t read = 0;
    JxlPixelFormat format {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlFrame frame;
    for (;;) {
        switch (JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_NEED_MORE_INPUT: {
            StopDecodeIfAsked();
            const std::size_t unused = JxlDecoderReleaseInput(decoder);
            input.erase(input.begin(), input.end() - static_cast<std::ptrdiff_t>(unused));
            const std::size_t kept = input.size();
            input.resize(kept + Piece);
            std::size_t got = 0;
            while (got < Piece) {
                const ssize_t n = ::pread(descriptor, input.data() + kept + got, Piece - got, static_cast<off_t>(read));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw Failure(PictureRefusal::Unreadable, "the picture file cannot be read");
                if (n == 0)
                    break;
                got += static_cast<std::size_t>(n);
                read += n;
            }
            // The decoder wants more than the file holds.
            if (got == 0)
                throw Failure(PictureRefusal::CutShort, "the picture file is cut short");
            input.resize(kept + got);
            JxlDecoderSetInput(decoder, input.data(), input.size());
            break;
        }
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info {};
            if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS)
                Damaged();
            const bool across = info.orientation > JXL_ORIENT_ROTATE_180;
            const std::uint64_t width = across ? info.ysize : info.xsize;
            const std::uint64_t height = across ? info.xsize : info.ysize;
            if (width == 0 || height == 0 || width > (1u << 30) || height > (1u << 30))
                Damaged();
            frame.Width = static_cast<int>(width);
            frame.Height = static_cast<int>(height);
            frame.Bands = (info.num_color_channels == 1 ? 1 : 3) + (info.alpha_bits > 0 ? 1 : 0);
            frame.Deep = info.bits_per_sample > 8;
            frame.KeepsItsColours = info.uses_original_profile != JXL_FALSE;
            format = {static_cast<std::uint32_t>(frame.Bands), frame.Deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                JXL_NATIVE_ENDIAN, 0};
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            std::size_t size = 0;
            if (JxlDecoderGetICCProfileSize(decoder, &format, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS
                && size > 0) {
                frame.Icc.resize(static_cast<qsizetype>(size));
                if (JxlDecoderGetColorAsICCProfile(decoder, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                        reinterpret_cast<std::uint8_t*>(frame.Icc.data()), size)
                    != JXL_DEC_SUCCESS)
                    frame.Icc.clear();
            }
            if (!pixels)
                return frame;
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t size = 0;
            if (JxlDecoderImageOutBufferSize(decoder, &format, &size) != JXL_DEC_SUCCESS
                || size != static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height)
                        * static_cast<std::size_t>(frame.Bands) * (frame.Deep ? 2 : 1))
                Undecodable();
            pixels->assign(size, 0);
            if (JxlDecoderSetImageOutBuffer(decoder, &format, pixels->data(), size) != JXL_DEC_SUCCESS)
                Undecodable();
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame shown; the frames after it are never decoded.
            return frame;
        case JXL_DEC_SUCCESS:
            if (!pixels && frame.Width > 0)
                return frame;
            Undecodable();
        default:
            qCInfo(VipsPictureLog) << "libjxl refused the picture";
            Undecodable();
        }
    }
}

// A HEIF picture's samples per pixel in its coded planes: 1.5 for 4:2:0, 2
// for 4:2:2, 3 for 4:4:4 and 1 for grey, read from its decoder's
// configuration box (AV1's av1C, HEVC's hvcC) among the file's first MiB,
// where its header lies; 3 when none is found there.
double HeifPlaneSamples(int descriptor)
{
    constexpr std::size_t Searched = std::size_t {1} << 20;
    std::string bytes(Searched, '\0');
    ssize_t got = 0;
    do
        got = ::pread(descriptor, bytes.data(), Searched, 0);
    while (got < 0 && errno == EINTR);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const auto samples = [](bool grey, int across, int down) {
        return grey ? 1.0 : 1.0 + 2.0 / (across * down);
    };
    // av1C: a marker and version byte, the profile and level, then tier,
    // high bit depth, twelve bit, monochrome, subsampling across and down.
    if (const std::size_t at = bytes.find("av1C"); at != std::string::npos && at + 7 <= bytes.size()) {
        const auto flags = static_cast<unsigned char>(bytes[at + 6]);
        return samples(flags & 0x10, flags & 0x08 ? 2 : 1, flags & 0x04 ? 2 : 1);
    }
    // hvcC: chroma_format_idc in the low two bits of its 17th byte (0 grey,
    // 1 4:2:0, 2 4:2:2, 3 4:4:4).
    if (const std::size_t at = bytes.find("hvcC"); at != std::string::npos && at + 21 <= bytes.size()) {
        switch (static_cast<unsigned char>(bytes[at + 20]) & 3) {
        case 0:
            return samples(true, 1, 1);
        case 1:
            return samples(false, 2, 2);
        case 2:
            return samples(false, 2, 1);
        default:
            return samples(false, 1, 1);
        }
    }
    return 3.0;
}

} // namespace

struct VipsPicture::State {
    PictureKind Kind = PictureKind::Tiff;
    SourceRef Source;
    ImageRef Header;
    QByteArray Icc;
    // The reductions the file holds, each with its TIFF page or reduced
    // image (subifd); reduction 1 is the header's own image.
    struct Level {
        int Reduction = 1;
        int Page = 0;
        int SubIfd = -1;
    };
    std::vector<Level> Levels;
    // A JPEG XL file is read by libjxl itself, from its descriptor: libvips's
    // loader of this version decodes an animation to its last frame, and
    // whole, without a pause to stop at.
    int Descriptor = -1;
    JxlFrame Jxl;
    mutable std::vector<std::uint8_t> JxlPixels;

    ImageRef Load(int reduction) const
    {
        if (Kind == PictureKind::JpegXl)
            return LoadJxl();
        const int fail = VIPS_FAIL_ON_ERROR;
        const int access = VIPS_ACCESS_SEQUENTIAL;
        return Made(
            [&](VipsImage** out) {
                switch (Kind) {
                case PictureKind::Tiff: {
                    const auto level = std::find_if(
                        Levels.begin(), Levels.end(), [&](const Level& l) { return l.Reduction == reduction; });
                    const Level chosen = level == Levels.end() ? Level {} : *level;
                    return vips_tiffload_source(Source.get(), out, "page", chosen.Page, "subifd", chosen.SubIfd,
                        "access", access, "fail_on", fail, nullptr);
                }
                case PictureKind::WebP:
                    return vips_webpload_source(
                        Source.get(), out, "scale", 1.0 / reduction, "access", access, "fail_on", fail, nullptr);
                case PictureKind::Heif:
                    return vips_heifload_source(Source.get(), out, "access", access, "fail_on", fail, nullptr);
                default:
                    return -1;
                }
            },
            "the picture's header");
    }

    // The first frame, decoded by libjxl, as a libvips image of its pixels
    // (kept until the next load) with their profile.
    ImageRef LoadJxl() const
    {
        JxlPixels.clear();
        JxlPixels.shrink_to_fit();
        const JxlFrame frame = ReadJxl(Descriptor, &JxlPixels);
        if (frame.Width != Jxl.Width || frame.Height != Jxl.Height || frame.Bands != Jxl.Bands)
            Undecodable();
        ImageRef image(vips_image_new_from_memory(JxlPixels.data(), JxlPixels.size(), frame.Width, frame.Height,
            frame.Bands, frame.Deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
        if (!image)
            Refuse("the picture's pixels");
        image->Type = frame.Bands <= 2 ? (frame.Deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                       : (frame.Deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        if (!frame.Icc.isEmpty())
            vips_image_set_blob_copy(image.get(), VIPS_META_ICC_NAME, frame.Icc.constData(),
                static_cast<size_t>(frame.Icc.size()));
        return image;
    }
};

VipsPicture::VipsPicture(int descriptor, PictureKind kind)
    : state_(std::make_unique<State>())
{
    StartVipsLibrary();
    state_->Kind = kind;
    state_->Source.reset(vips_source_new_from_descriptor(descriptor));
    if (!state_->Source)
        Refuse("the picture file");
    state_->Levels.push_back({});
    state_->Descriptor = descriptor;
    if (kind == PictureKind::JpegXl) {
        // Its header only: the basic information and the profile.
        state_->Jxl = ReadJxl(descriptor, nullptr);
        const JxlFrame& jxl = state_->Jxl;
        width_ = jxl.Width;
        height_ = jxl.Height;
        deep_ = jxl.Deep;
        state_->Icc = jxl.Icc;
        if (QtConverts(state_->Icc) && jxl.Bands >= 3)
            colour_ = ToSrgb::OfProfile(state_->Icc);
        // libjxl's own planes besides its output: measured 5.8 to 6.2 bytes
        // a pixel in all for pictures kept in its XYB colours (lossy), 15 for
        // one kept in its own colours (lossless).
        const std::int64_t pixels = static_cast<std::int64_t>(width_) * height_;
        workingBytes_ = pixels * ((jxl.KeepsItsColours ? 12 : 4) + jxl.Bands * (jxl.Deep ? 2 : 1));
        return;
    }
    state_->Header = state_->Load(1);
    VipsImage* header = state_->Header.get();
    width_ = header->Xsize;
    height_ = header->Ysize;
    const int sample = SampleBytes(header->BandFmt);
    deep_ = sample >= 2;
    state_->Icc = IccOf(header);
    // HEIF's rotation and mirror boxes and JPEG XL's orientation are applied
    // by their decoders; an EXIF orientation there is what they already did.
    if (kind == PictureKind::Tiff || kind == PictureKind::WebP)
        turn_ = FromExif(vips_image_get_orientation(header));
    if (QtConverts(state_->Icc) && !IsCmyk(header))
        colour_ = ToSrgb::OfProfile(state_->Icc);

    const std::int64_t pixels = static_cast<std::int64_t>(width_) * height_;
    const std::int64_t pixelBytes = static_cast<std::int64_t>(header->Bands) * sample;
    // Peaks measured (resident memory less the process's own) while
    // libvips decoded whole pictures of each kind, rounded up.
    switch (kind) {
    case PictureKind::Tiff:
        // A band of tiles or strips across the picture, twice: the one read
        // and the one being cut into rows.
        workingBytes_ = static_cast<std::int64_t>(width_) * 512 * pixelBytes * 2;
        break;
    case PictureKind::Heif:
        // The decoder's planes, about three times over (its own frame, the
        // planes libheif hands on, their conversion), and the interleaved
        // picture libvips reads from: 8-bit 4:2:0 HEIC measured 6.3 to 7.1
        // bytes a pixel at 12 and 48 million pixels, 4:2:0 AVIF 5.4 at 36
        // million, 4:4:4 AVIF 11.4 at 25 million (estimated 7.5 and 12).
        workingBytes_ = static_cast<std::int64_t>(
            static_cast<double>(pixels) * (3 * HeifPlaneSamples(descriptor) * sample + static_cast<double>(pixelBytes)));
        break;
    default: // WebP
        workingBytes_ = pixels * 4 * 2;
        break;
    }

    if (kind == PictureKind::Tiff) {
        // Reduced copies: further pages or reduced images (subifds) that
        // their writer marked reduced copies (NewSubfileType), each half of
        // the one before, as a pyramid holds them. A page of its own (a
        // document's next page, another picture) is never taken as a level,
        // whatever its size.
        const auto fits = [&](std::int64_t width, std::int64_t height, int reduction) {
            const auto near = [](std::int64_t side, int full, int r) {
                return side == full / r || side == (full + r - 1) / r;
            };
            return near(width, width_, reduction) && near(height, height_, reduction);
        };
        const std::vector<TiffPage> pages = ReadTiffDirectories(descriptor);
        const bool bySubIfd = !pages.empty() && !pages.front().SubIfds.empty();
        std::vector<TiffDirectory> candidates;
        if (bySubIfd)
            candidates = pages.front().SubIfds;
        else
            for (std::size_t i = 1; i < pages.size(); ++i)
                candidates.push_back(pages[i].Image);
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 16); ++i) {
            const int reduction = state_->Levels.back().Reduction * 2;
            if (!candidates[i].Reduced || !fits(candidates[i].Width, candidates[i].Height, reduction))
                break;
            const int page = bySubIfd ? 0 : static_cast<int>(i) + 1;
            const int subIfd = bySubIfd ? static_cast<int>(i) : -1;
            // libvips must read it as the same picture, of that size.
            VipsImage* out = nullptr;
            const int result = vips_tiffload_source(state_->Source.get(), &out, "page", page, "subifd", subIfd, nullptr);
            const ImageRef level(out);
            if (result != 0 || !level) {
                TakeVipsError();
                break;
            }
            if (!fits(level->Xsize, level->Ysize, reduction) || level->Bands != header->Bands
                || level->BandFmt != header->BandFmt)
                break;
            state_->Levels.push_back({reduction, page, subIfd});
        }
    } else if (kind == PictureKind::WebP) {
        for (int reduction : {2, 4, 8})
            state_->Levels.push_back({reduction, 0, -1});
    }
}

VipsPicture::~VipsPicture() = default;

int VipsPicture::ReductionFor(PixelRect stored, int outWidth, int outHeight) const
{
    int best = 1;
    for (const State::Level& level : state_->Levels)
        if (static_cast<std::int64_t>(outWidth) * level.Reduction <= stored.Width
            && static_cast<std::int64_t>(outHeight) * level.Reduction <= stored.Height)
            best = std::max(best, level.Reduction);
    return best;
}

namespace {

// A picture of floating-point samples as 16-bit ones. Its samples run from
// 0 to 1 in the file's own colours, alpha too, as TIFF writers store them
// (the same numbers as an 8-bit picture's over 255): libvips's reading of
// them as linear light (scRGB) would brighten the colours and cut every
// alpha below 1 to 0. CMYK stays CMYK for its profile.
ImageRef FromFloats(ImageRef image)
{
    const bool cmyk = IsCmyk(image.get());
    image = Made([&](VipsImage** out) { return vips_linear1(image.get(), out, 65535.0, 0.5, nullptr); },
        "the picture's samples");
    image = Made([&](VipsImage** out) { return vips_cast(image.get(), out, VIPS_FORMAT_USHORT, nullptr); },
        "the picture's samples");
    const VipsInterpretation as = cmyk ? VIPS_INTERPRETATION_CMYK
        : image->Bands <= 2              ? VIPS_INTERPRETATION_GREY16
                                         : VIPS_INTERPRETATION_RGB16;
    return Made([&](VipsImage** out) { return vips_copy(image.get(), out, "interpretation", as, nullptr); },
        "the picture's samples");
}

// The picture as 8- or 16-bit sRGB channels (grey, grey and alpha, RGB,
// RGB and alpha); a profile other than one Qt applies later is applied
// here through lcms2, and so is every profile when `allProfiles`.
ImageRef ToSrgbChannels(ImageRef image, const QByteArray& icc, bool allProfiles, bool deep)
{
    const int depth = deep ? 16 : 8;
    if (vips_band_format_isfloat(image->BandFmt))
        image = FromFloats(std::move(image));
    const bool cmyk = IsCmyk(image.get());
    if (cmyk || (!icc.isEmpty() && (allProfiles || !QtConverts(icc)))) {
        if (!vips_icc_present())
            throw Failure(PictureRefusal::Damaged, "the picture's colours cannot be converted");
        // A CMYK file without a profile is read through a default CMYK one.
        image = Made(
            [&](VipsImage** out) {
                return cmyk ? vips_icc_transform(image.get(), out, "srgb", "input_profile", "cmyk", "embedded", TRUE,
                           "intent", VIPS_INTENT_RELATIVE, "depth", depth, nullptr)
                            : vips_icc_transform(image.get(), out, "srgb", "embedded", TRUE, "intent",
                                VIPS_INTENT_RELATIVE, "depth", depth, nullptr);
            },
            "the picture's colour profile");
    }
    if (!ReadAsItIs(image.get())) {
        const VipsInterpretation target
            = image->BandFmt == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
        image = Made([&](VipsImage** out) { return vips_colourspace(image.get(), out, target, nullptr); },
            "the picture's colours");
        if (image->BandFmt != VIPS_FORMAT_UCHAR && image->BandFmt != VIPS_FORMAT_USHORT)
            image = Made([&](VipsImage** out) { return vips_cast(image.get(), out, VIPS_FORMAT_UCHAR, nullptr); },
                "the picture's colours");
    }
    if (image->Bands > 4)
        image = Made([&](VipsImage** out) { return vips_extract_band(image.get(), out, 0, "n", 4, nullptr); },
            "the picture's channels");
    if (image->Bands > 4 || (image->BandFmt != VIPS_FORMAT_UCHAR && image->BandFmt != VIPS_FORMAT_USHORT))
        Undecodable();
    return image;
}

// One pixel of 1 to 4 channels of type T as 16-bit RGBA, not premultiplied.
template <typename T> QRgba64 PixelAt(const T* p, int bands)
{
    const auto wide = [](T v) -> quint16 {
        if constexpr (sizeof(T) == 1)
            return static_cast<quint16>(v * 257);
        else
            return static_cast<quint16>(v);
    };
    switch (bands) {
    case 1:
        return QRgba64::fromRgba64(wide(p[0]), wide(p[0]), wide(p[0]), 65535);
    case 2:
        return QRgba64::fromRgba64(wide(p[0]), wide(p[0]), wide(p[0]), wide(p[1]));
    case 3:
        return QRgba64::fromRgba64(wide(p[0]), wide(p[1]), wide(p[2]), 65535);
    default:
        return QRgba64::fromRgba64(wide(p[0]), wide(p[1]), wide(p[2]), wide(p[3]));
    }
}

// Rows as premultiplied ARGB32: 8-bit channels exactly as Qt premultiplies
// them, 16-bit ones rounded (not cut) to 8 bits.
template <typename T> void ToArgb32(const T* p, int bands, int count, std::uint32_t* out)
{
    for (int x = 0; x < count; ++x, p += bands) {
        if constexpr (sizeof(T) == 1) {
            const auto c = [&](int i) { return static_cast<unsigned>(p[i]); };
            switch (bands) {
            case 1:
                out[x] = qRgb(c(0), c(0), c(0));
                break;
            case 2:
                out[x] = qPremultiply(qRgba(c(0), c(0), c(0), c(1)));
                break;
            case 3:
                out[x] = qRgb(c(0), c(1), c(2));
                break;
            default:
                out[x] = qPremultiply(qRgba(c(0), c(1), c(2), c(3)));
                break;
            }
        } else {
            out[x] = PixelAt(p, bands).premultiplied().toArgb32();
        }
    }
}

template <typename T> void ToRgba64(const T* p, int bands, int count, std::uint64_t* out)
{
    for (int x = 0; x < count; ++x, p += bands)
        out[x] = static_cast<std::uint64_t>(PixelAt(p, bands).premultiplied());
}

} // namespace

namespace {

// Reads the rectangle of `image` row by row through one region, in bands
// of rows that keep about 16 MiB, and hands each row's bytes on.
template <typename Row>
void ReadRows(VipsImage* image, int firstRow, int rowCount, int firstColumn, int columnCount, const Row& row)
{
    const ImageRef area = Made(
        [&](VipsImage** out) {
            return vips_extract_area(image, out, firstColumn, firstRow, columnCount, rowCount, nullptr);
        },
        "the picture's region");
    const int warnings = VipsWarningsOnThisThread();
    const RegionRef region(vips_region_new(area.get()));
    if (!region)
        Refuse("the picture's region");
    const std::int64_t rowBytes = static_cast<std::int64_t>(VIPS_IMAGE_SIZEOF_LINE(area.get()));
    const int band = static_cast<int>(std::clamp<std::int64_t>((std::int64_t {16} << 20) / std::max<std::int64_t>(rowBytes, 1), 16, 256));
    for (int y = 0; y < rowCount; y += band) {
        StopDecodeIfAsked();
        VipsRect rect {0, y, columnCount, std::min(band, rowCount - y)};
        if (vips_region_prepare(region.get(), &rect) != 0)
            Refuse("the picture's pixels");
        if (VipsWarningsOnThisThread() != warnings) {
            qCInfo(VipsPictureLog) << "the picture's decoder warned while its pixels were read";
            Undecodable();
        }
        for (int i = 0; i < rect.height; ++i)
            row(static_cast<const void*>(VIPS_REGION_ADDR(region.get(), 0, y + i)));
    }
}

} // namespace

namespace {

// The file's image at 1 / reduction, made exactly ceil(side / reduction)
// long: a reduced copy one pixel short repeats its last row or column.
ImageRef AtReduction(const VipsPicture::State& state, int reduction, int width, int height)
{
    // Loaded again for every read: a file read in sequence is read once.
    ImageRef image = state.Load(reduction);
    const int w = (width + reduction - 1) / reduction;
    const int h = (height + reduction - 1) / reduction;
    if (image->Xsize == w && image->Ysize == h)
        return image;
    if (std::abs(image->Xsize - w) > 1 || std::abs(image->Ysize - h) > 1)
        Undecodable();
    return Made(
        [&](VipsImage** out) {
            return vips_embed(image.get(), out, 0, 0, w, h, "extend", VIPS_EXTEND_COPY, nullptr);
        },
        "the picture's reduced copy");
}

} // namespace

void VipsPicture::Read(int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const RowSink& sink)
{
    ImageRef image = ToSrgbChannels(AtReduction(*state_, reduction, width_, height_), state_->Icc, false, deep_);
    const int bands = image->Bands;
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(columnCount));
    ReadRows(image.get(), firstRow, rowCount, firstColumn, columnCount, [&](const void* bytes) {
        if (wide)
            ToArgb32(static_cast<const std::uint16_t*>(bytes), bands, columnCount, out.data());
        else
            ToArgb32(static_cast<const std::uint8_t*>(bytes), bands, columnCount, out.data());
        sink(out.data());
    });
}

void VipsPicture::ReadDeep(
    int reduction, int firstRow, int rowCount, int firstColumn, int columnCount, const DeepRowSink& sink)
{
    ImageRef image = ToSrgbChannels(AtReduction(*state_, reduction, width_, height_), state_->Icc, true, true);
    const int bands = image->Bands;
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT;
    std::vector<std::uint64_t> out(static_cast<std::size_t>(columnCount));
    ReadRows(image.get(), firstRow, rowCount, firstColumn, columnCount, [&](const void* bytes) {
        if (wide)
            ToRgba64(static_cast<const std::uint16_t*>(bytes), bands, columnCount, out.data());
        else
            ToRgba64(static_cast<const std::uint8_t*>(bytes), bands, columnCount, out.data());
        sink(out.data());
    });
}

} // namespace lumivex
