#pragma once

// What a look at a picture found, in holder pixels (the holder's copy of the
// picture, unzoomed, its corner at 0, 0): faces, and salient subjects with
// their strength. Plain numbers, so that the path is planned and tested
// without any picture.

#include <string>
#include <vector>

namespace lumivex {

struct Box {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    double CentreX() const { return Left + Width / 2; }
    double CentreY() const { return Top + Height / 2; }
    bool operator==(const Box&) const = default;
};

// The smallest box holding both.
Box Union(const Box& a, const Box& b);

struct Subject {
    Box Area;
    double Strength = 0; // larger is more salient; only the order counts
};

// What found the faces: the face network, or the older cascade when the
// network's file is missing or cannot be read.
enum class FaceFinder { None, Network, Cascade };

struct Sightings {
    std::vector<Box> Faces;
    std::vector<Subject> Subjects;
    FaceFinder Finder = FaceFinder::None;
    // Why the cascade found the faces, when it did; empty otherwise.
    std::string Note = {};
};

} // namespace lumivex
