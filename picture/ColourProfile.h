#pragma once

#include <QColorSpace>
#include <QColorTransform>

#include <cstddef>
#include <cstdint>

class QByteArray;

namespace lumivex {

struct Picture;

// Turns the pixels of a picture whose file embeds a colour profile (a phone's
// Display P3) into sRGB, which the window and the video show them in.
// Pictures without a profile, with an sRGB one or with one that Qt cannot
// use are left alone, bit for bit.
class ToSrgb {
public:
    ToSrgb() = default; // changes nothing
    explicit ToSrgb(const QColorSpace& space);
    // From an ICC profile's bytes; an empty array changes nothing.
    static ToSrgb OfProfile(const QByteArray& icc);

    bool Changes() const { return changes_; }
    // Pixels as premultiplied ARGB32, rows `stride` pixels apart.
    void Apply(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) const;
    void Apply(Picture& picture) const;

private:
    QColorTransform transform_;
    bool changes_ = false;
};

} // namespace lumivex
