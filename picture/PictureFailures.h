#pragma once

#include "controls/Failure.h"

#include <string>

namespace lumivex {

// Why a picture file was refused, for callers that explain it to a user.
enum class PictureRefusal {
    NotFound, // nothing, or no plain file, at the path
    Unreadable, // the file cannot be opened or read
    NotAPicture, // not a JPEG, BMP, GIF or PNG by its content
    Damaged, // the header or the pixel data is damaged
    CutShort, // the file ends before the picture does
    TooLarge, // more pixels or working memory than a load may take
    OutOfMemory, // the system had no memory for the load
};

// A refused picture file: a Failure that also says which kind of refusal.
class PictureFailure : public Failure {
public:
    PictureFailure(PictureRefusal refusal, const std::string& what)
        : Failure(what)
        , refusal_(refusal)
    {
    }
    PictureRefusal Refusal() const { return refusal_; }

private:
    PictureRefusal refusal_;
};

// The ways a picture file is refused that every reader shares, worded once.
[[noreturn]] inline void Undecodable()
{
    throw PictureFailure(PictureRefusal::Damaged, "the picture cannot be decoded");
}

[[noreturn]] inline void Damaged()
{
    throw PictureFailure(PictureRefusal::Damaged, "the picture's header is damaged");
}

} // namespace lumivex
