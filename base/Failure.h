#pragma once

#include <stdexcept>
#include <string>

namespace lumivex {

// Why a picture file was refused, for callers that explain it to a user.
enum class PictureRefusal {
    NotFound, // nothing, or no plain file, at the path
    Unreadable, // the file cannot be opened or read
    NotAPicture, // by its content, of no kind that loads
    Damaged, // the header or the pixel data is damaged
    CutShort, // the file ends before the picture does
    TooLarge, // more pixels or working memory than a load may take
    OutOfMemory, // the system had no memory for the load
};

enum class FailureKind {
    Arithmetic, // an overflow, a division by zero, a text that is no number
    Refused, // a value a control or the pan does not take
    Picture, // a picture file refused; Refusal() tells why
    Stopped, // a long piece of work was asked to stop (a signal, a newer request)
    Changed, // a file is no longer the one it was when it was first read
};

// The one failure type of the program, thrown where the fault happens and
// caught by the handler that guards itself or by the event dispatch. Its kind
// says what went wrong, its reason (what()) says it in words for a log.
class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, const std::string& reason)
        : std::runtime_error(reason)
        , kind_(kind)
    {
    }
    Failure(PictureRefusal refusal, const std::string& reason)
        : std::runtime_error(reason)
        , kind_(FailureKind::Picture)
        , refusal_(refusal)
    {
    }

    FailureKind Kind() const { return kind_; }
    // Meaningful for a picture failure only.
    PictureRefusal Refusal() const { return refusal_; }

private:
    FailureKind kind_;
    PictureRefusal refusal_ = PictureRefusal::Damaged;
};

} // namespace lumivex
