#pragma once

// Pictures made for the proposal's tests and benchmark: a soft background
// with faces pasted at known places, from one face photo (a crop of
// scikit-image's astronaut picture, in the public domain).

#include "propose/Sightings.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <array>

#include <string>
#include <vector>

namespace lumivex::test {

// Where the face lies in the face photo, in its pixels (160 x 180).
inline constexpr Box FaceInPhoto {38, 48, 88, 104};

struct MadePicture {
    QImage Image;
    std::vector<Box> Faces; // picture pixels
};

// A soft diagonal gradient with a little fixed noise: no face, no subject.
inline QImage Background(int width, int height, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int base = 90 + 80 * (x + y) / (width + height);
            const int noise = static_cast<int>(random.bounded(9)) - 4;
            row[x] = qRgb(base + noise, base + 10 + noise, base + 30 + noise);
        }
    }
    return image;
}

// Pastes the face photo so that its face is `faceWidth` pixels wide with its
// box's corner at (x, y), and records that box.
inline void PasteFace(MadePicture& picture, const QImage& photo, double x, double y, double faceWidth)
{
    const double scale = faceWidth / FaceInPhoto.Width;
    const QRectF target(x - FaceInPhoto.Left * scale, y - FaceInPhoto.Top * scale, photo.width() * scale,
        photo.height() * scale);
    QPainter painter(&picture.Image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, photo);
    picture.Faces.push_back({x, y, faceWidth, FaceInPhoto.Height * scale});
}

inline MadePicture WithFaces(int width, int height, const QImage& photo, const std::vector<std::array<double, 3>>& faces)
{
    MadePicture picture {Background(width, height), {}};
    for (const auto& [x, y, w] : faces)
        PasteFace(picture, photo, x, y, w);
    return picture;
}

} // namespace lumivex::test
