#pragma once

// What the drawing tests share: the ground's and the holder's colours, a
// picture whose channels grow linearly across it, a scene drawn into an
// image of some size, and the largest channel difference of two pixels.

#include "scene/Scene.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace lumivex::testing {

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;

// Red = red0 + redStep x, green = green0 + greenStep y, blue 200: a
// picture without edges, so every smooth interpolation and every box
// average of it gives its value at the point.
inline PictureHandle GradientPicture(int width, int height, int red0, int redStep, int green0, int greenStep)
{
    auto picture = std::make_shared<Picture>();
    picture->FullWidth = picture->Width = width;
    picture->FullHeight = picture->Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->Pixels.push_back(qRgb(red0 + redStep * x, green0 + greenStep * y, 200));
    return picture;
}

inline QImage Draw(const FrameScene& scene, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawScene(painter, scene, size);
    return image;
}

inline int Channels(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace lumivex::testing
