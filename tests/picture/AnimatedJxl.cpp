/*
 * Encodes same-sized frames into a lossless animated JPEG XL held in memory, using libjxl. The
 * stream's basic info and sRGB colour are set once, then each frame is added as packed 8-bit RGB
 * under its own lossless settings. The input is then closed and the encoder is drained into a
 * growing buffer. Any libjxl step that does not succeed makes the result empty.
 */
#include "picture/PictureFiles.h"

#include <jxl/encode.h>

#include <memory>
#include <vector>

namespace pictures {

QByteArray AnimatedJxl(const QList<QImage>& frames)
{
    if (frames.isEmpty())
        return {};
    // The unique_ptr destroys the encoder on every return path, including the early empty returns
    // below.
    const std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> owned(JxlEncoderCreate(nullptr), JxlEncoderDestroy);
    JxlEncoder* encoder = owned.get();
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(frames.front().width());
    info.ysize = static_cast<uint32_t>(frames.front().height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.uses_original_profile = JXL_TRUE;
    info.have_animation = JXL_TRUE;
    // Ten ticks a second and a header duration of one tick give each frame 0.1 s.
    info.animation.tps_numerator = 10;
    info.animation.tps_denominator = 1;
    if (!encoder || JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS)
        return {};
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if (JxlEncoderSetColorEncoding(encoder, &colour) != JXL_ENC_SUCCESS)
        return {};
    for (const QImage& frame : frames) {
        JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
        JxlFrameHeader header;
        JxlEncoderInitFrameHeader(&header);
        header.duration = 1;
        if (!settings || JxlEncoderSetFrameLossless(settings, JXL_TRUE) != JXL_ENC_SUCCESS
            || JxlEncoderSetFrameHeader(settings, &header) != JXL_ENC_SUCCESS)
            return {};
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
        std::vector<uint8_t> pixels;
        // Only width * 3 bytes of each row are copied, dropping the padding that aligns QImage
        // scanlines to four bytes. For example, a 5-pixel row uses 15 of its 16 bytes, so the
        // buffer matches the pixel format's zero alignment.
        for (int y = 0; y < rgb.height(); ++y)
            pixels.insert(pixels.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3);
        const JxlPixelFormat format {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        if (JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) != JXL_ENC_SUCCESS)
            return {};
    }
    // The input must be closed before output is drained; otherwise the encoder cannot finish the
    // stream and return success.
    JxlEncoderCloseInput(encoder);
    QByteArray out(64 * 1024, '\0');
    std::size_t written = 0;
    for (;;) {
        // The pointer is rebuilt from written on each pass because a resize may move the buffer;
        // the encoder advances next and shrinks room by what it wrote.
        auto* next = reinterpret_cast<uint8_t*>(out.data()) + written;
        std::size_t room = static_cast<std::size_t>(out.size()) - written;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &room);
        written = static_cast<std::size_t>(next - reinterpret_cast<uint8_t*>(out.data()));
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return {};
        // More output is pending, so the buffer doubles, 64 KiB to 128 KiB and so on, and the next
        // pass continues at written.
        out.resize(out.size() * 2);
    }
    out.resize(static_cast<qsizetype>(written));
    return out;
}

} // namespace pictures
