/*
 * Decodes a picture file with Qt's image reader into a Picture of premultiplied 32-bit ARGB
 * pixels, with its full and shown sizes both set to the decoded size.
 */
#include "frame/PictureDecoder.h"

#include "window/Failure.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace lumivex {

PictureHandle DecodePicture(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    // Applies the file's stored orientation, so the sizes below are upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Failure("picture cannot be decoded");
    // Makes each scanline 32-bit pixels, which the uint32 reads below rely on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = image.width();
    picture->FullHeight = picture->Height = image.height();
    picture->Pixels.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    // Copied row by row because scanlines may be padded; row y starts at y times width.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(row, row + image.width(), picture->Pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
    }
    return picture;
}

} // namespace lumivex
