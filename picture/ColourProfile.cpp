#include "picture/ColourProfile.h"

#include "base/Picture.h"

#include <QByteArray>
#include <QImage>

namespace lumivex {

ToSrgb::ToSrgb(const QColorSpace& space)
{
    if (!space.isValid())
        return;
    const QColorSpace srgb(QColorSpace::SRgb);
    // An sRGB profile, however it is written, is what the pixels are read as.
    if (space == srgb
        || (space.primaries() == QColorSpace::Primaries::SRgb
            && space.transferFunction() == QColorSpace::TransferFunction::SRgb))
        return;
    transform_ = space.transformationToColorSpace(srgb);
    changes_ = !transform_.isIdentity();
}

ToSrgb ToSrgb::OfProfile(const QByteArray& icc)
{
    if (icc.isEmpty())
        return {};
    return ToSrgb(QColorSpace::fromIccProfile(icc));
}

void ToSrgb::Apply(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) const
{
    if (!changes_ || width <= 0 || height <= 0)
        return;
    // Converted in place: the image only lends the pixels their layout.
    QImage image(reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(stride * 4),
        QImage::Format_ARGB32_Premultiplied);
    image.applyColorTransform(transform_);
}

void ToSrgb::Apply(Picture& picture) const
{
    Apply(picture.Pixels.data(), picture.Width, picture.Height, picture.Width);
}

} // namespace lumivex
