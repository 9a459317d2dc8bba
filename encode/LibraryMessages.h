#pragma once

#include <QLoggingCategory>

#include <cstdint>
#include <string>

// Messages of FFmpeg's libraries, x264 and SVT-AV1, under lumivex.export.library:
// off unless asked for (QT_LOGGING_RULES="lumivex.export.library=true").
Q_DECLARE_LOGGING_CATEGORY(LibraryLog)

namespace lumivex {

// FFmpeg's words for one of its error codes ("Invalid data found when
// processing input").
std::string LibavText(int error);

// While one lives, what the encoding libraries say of their own stays off
// the program's standard error: FFmpeg's messages come through its log
// callback, and the lines x264 and SVT-AV1 print straight to standard error
// (a failed allocation, SVT-AV1's "deinit called without sending EOS!") are
// taken out of the stream while every other line passes on unchanged. All go
// to LibraryLog, and the last error among them is kept as the reason of a
// failure.
class LibraryMessages {
public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    // The last error a library reported since this began ("x264: malloc of
    // size 103002304 failed"), or empty.
    std::string LastError() const;

private:
    std::uint64_t start_ = 0;
};

} // namespace lumivex
