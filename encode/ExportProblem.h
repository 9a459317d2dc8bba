#pragma once

#include "base/Failure.h"
#include "path/PanFault.h"

#include <cstdint>
#include <string>

namespace lumivex {

// What stops an export, with what each front end needs to say so in its own
// words (export/ExportTexts.h): the window in the user's language, lumivex-render in English.
// ExportProblem::Kind::PictureTooLarge's Detail when the picture's sides are
// within the limit but its decode would take more memory than a load may.
inline constexpr const char* PictureMemoryDetail = "memory";
// ExportProblem::Kind::PictureNotAFile's Detail: what is at the path.
inline constexpr const char* PictureDevice = "device";
inline constexpr const char* PicturePipe = "pipe";
inline constexpr const char* PictureSocket = "socket";
// ExportProblem::Kind::PictureUnreadable's Detail when the file ends before
// the picture does, or cannot be opened or read at all.
inline constexpr const char* PictureCutShort = "cut short";
inline constexpr const char* PictureCannotOpen = "cannot open";

struct ExportProblem {
    enum class Kind {
        NoPicture, // nothing loaded
        PictureMissing, // Path does not exist
        PictureIsFolder, // Path is a folder
        PictureNotAFile, // Path is a device, a pipe or a socket (Detail: which, PictureDevice ...)
        PictureUnreadable, // Path cannot be decoded (Detail: PictureCutShort or PictureCannotOpen, or why not)
        PictureChanged, // Path is no longer the file the picture was loaded from
        PictureTooLarge, // Path has more pixels, or needs more memory, than a load may take
        NodeList, // Fault says what
        UnknownFormat, // Path's name gives no output format
        OutputIsInput, // writing Path would overwrite Detail, a file the export reads
        FolderInUse, // another export is writing frames into the folder Path
        FrameRateTooHigh, // a GIF asked for faster than GifMaxFps (Detail: the rate asked for)
        CannotWrite, // Path cannot be created or written (Detail: the system's reason)
        DiskFull, // no room left while writing Path
        WriteFailed, // another error while writing Path
        EncoderMissing, // the FFmpeg build lacks an encoder (Detail: its name)
        EncoderFailed, // the encoder refused (Detail: FFmpeg's reason)
        VideoSize, // Size is not one this frame can have (Detail: why, in English)
        TooLarge, // the export needs too much memory at Size (Size says what needs it)
        OptionOutOfRange, // the option named Option is out of its row's range (Detail: the value)
        CrfNotForFormat, // a quality asked for a GIF or PNG frames (Path: the output)
        AudioNotForFormat, // music asked for a GIF or PNG frames (Path: the output)
        CodecNotForFormat, // the codec asked (Detail: its name) does not go into Path's format
        DepthNotForCodec, // the codec (Detail: its name) cannot write the depth asked
        AudioUnreadable, // the music file Path cannot be read (Detail: why, in English)
        Cancelled,
    };
    Kind What = Kind::Cancelled;
    std::string Path;
    std::string Detail;
    PanFault Fault;
    std::string Option {}; // an option's command-line name, "--crf"
    // For VideoSize and TooLarge: the size asked; for TooLarge the memory it
    // needs and the largest smaller size offered that works. NeededBytes is
    // what exceeds its share: the picture's part and the frames
    // (PictureBytes + FrameBytes, over ExportWorkingLimit) or, when
    // EncoderBytes is set, the video encoder at its leanest (over
    // EncoderMemoryLimit). For VideoSize a size that works, when there is one.
    struct SizeAdvice {
        int Width = 0;
        int Height = 0;
        std::int64_t NeededBytes = 0;
        int WorksWidth = 0;
        int WorksHeight = 0;
        std::int64_t PictureBytes = 0;
        std::int64_t FrameBytes = 0;
        std::int64_t EncoderBytes = 0;
        std::string Encoder {}; // with EncoderBytes: the encoder's name ("libsvtav1")
    };
    SizeAdvice Size {};
};

// The failure that stops an export with `problem`, to be thrown where it is
// found: its kind sorts the problem (a cancel is Stopped, a file's fault
// File, the encoder's Encoder, ...) and it carries the problem whole.
Failure FailureOf(ExportProblem problem);

// What a failure that stopped an export is about, for ProblemOf.
struct FailureSource {
    std::string Output; // the output a cancel or an encoder's failure names
    // Set when the failure is the picture file's: it names the file, and
    // every failure of it but a stop is the picture's problem.
    std::string Picture;
    // The picture's load, where a picture too large is told so; elsewhere a
    // picture file that cannot give what is asked of it is unreadable.
    bool Loading = false;
};

// The one place a failure becomes the problem an export tells: the problem
// it carries (FailureOf); else a stop is Cancelled, a node list's fault
// NodeList, a failure of the picture file missing, changed, too large (at
// its load) or unreadable, and any other failure EncoderFailed with its
// reason.
ExportProblem ProblemOf(const Failure& failure, const FailureSource& source);

// Whether an export foresees the failure: it carries its problem, or it is a
// stop or a node list's fault. Any other (out of memory, a fault of the
// program's own) is unforeseen, and told with its reason.
bool Foreseen(const Failure& failure);

// A failed file operation on path, sorted by the system's error number: no
// room (ENOSPC, EDQUOT, EFBIG), no permission or no such folder, or other.
ExportProblem FileProblem(int errorNumber, const std::string& path);

} // namespace lumivex
