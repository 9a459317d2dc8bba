#pragma once

// The music of a video: an audio file's first audio stream, as AAC (or the
// sound the container takes: Opus, FLAC, PCM).

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace lumivex {

// Why the audio file at `path` cannot give the music (FFmpeg's reason, or
// that it holds no audio stream or none that decodes), or none when it can:
// it is opened and its first sound decoded. Reads the file, never as a URL.
std::optional<std::string> AudioProblem(const std::string& path);

// The length of the audio file's sound in seconds, as its container tells;
// none when it cannot be read or does not tell.
std::optional<double> AudioSeconds(const std::string& path);

// Hands the audio file's sound to `take`, piece by piece, as one channel of
// 32-bit float samples at `rate` a second (the channels mixed), until the
// sound ends or `take` returns false; nothing is held beyond one piece.
// Throws a Failure of kind Music when the file cannot be read.
void ReadMusicSamples(const std::string& path, int rate, const std::function<bool(const float*, int)>& take);

// The music of a video `videoSeconds` long: copied when it is AAC already
// and no longer than the video and AAC is asked, else decoded and encoded
// with the FFmpeg encoder named (FFmpeg's own "aac" by default). Music longer than the video is cut to the video's
// length and fades out over its last AudioFadeSeconds; shorter music ends where it ends. Throws an export's Failure
// (FailureOf): AudioUnreadable when the file cannot be read, EncoderFailed when the encoder refuses.
class AudioTrack {
public:
    AudioTrack(const std::string& path, double videoSeconds, const std::string& encoder = "aac");
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // Adds the music's stream to the output, before its header is written.
    void AddStream(AVFormatContext& output);

    using PacketSink = std::function<void(AVPacket&)>;
    // Hands the packets of the music up to `seconds` to the sink, in the
    // stream's time base, which the header fixed.
    void WriteUntil(double seconds, const PacketSink& sink);
    // Hands all the rest to the sink.
    void Finish(const PacketSink& sink);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace lumivex
