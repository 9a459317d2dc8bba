#pragma once

#include <any>
#include <stdexcept>
#include <string>
#include <utility>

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
    Refused, // a value a control, the pan or an export does not take
    Picture, // a picture file refused; Refusal() tells why
    Stopped, // a long piece of work was asked to stop (a signal, a newer request, a cancel)
    Changed, // a file is no longer the one it was when it was first read
    Memory, // an allocation the system or a library could not make
    Option, // a command line a program does not take; the reason is the user's message
    NodeList, // a node list that gives no pan; the detail is its PanFault
    File, // a file that cannot be created, read or written
    Music, // a music file that cannot be read
    Encoder, // the video library lacks an encoder or refuses the work
};

// The one failure type of the program, thrown where the fault happens and
// caught by the handler that guards itself or by the event dispatch. Its kind
// says what went wrong, its reason (what()) says it in words for a log. A
// failure may carry one detail for the caller that tells it (a node list's
// fault, an export's problem): Detail<T>() gives it when it is a T.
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
    template <class T>
    Failure(FailureKind kind, const std::string& reason, T detail)
        : std::runtime_error(reason)
        , kind_(kind)
        , detail_(std::move(detail))
    {
    }

    FailureKind Kind() const { return kind_; }
    // Meaningful for a picture failure only.
    PictureRefusal Refusal() const { return refusal_; }
    // The detail carried, when it is a T; else null.
    template <class T> const T* Detail() const { return std::any_cast<T>(&detail_); }

private:
    FailureKind kind_;
    PictureRefusal refusal_ = PictureRefusal::Damaged;
    std::any detail_;
};

} // namespace lumivex
