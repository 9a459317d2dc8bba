/*
 * Holds the one table of export options and the code that reads a command-line value into the
 * ExportSettings member a row points at, then reports a value out of range. Each row carries
 * function pointers for its help, expected-value text and choices, so those texts are built on
 * each call and read their limits from the constants at that time. Reading goes ReadOption to
 * Read, which parses by the row's Type and writes through MemberOf with the row's member pointer.
 * Range checking is separate, in OutOfRangeValue via NumberOf, so a parsed value is stored first
 * and refused later.
 */
#include "export/ExportOptions.h"

#include "encode/VideoQuality.h"
#include "encode/VideoSize.h"
#include "export/ExitStatus.h"
#include "path/NodeLimits.h"
#include "path/NumericText.h"
#include "render/MotionBlur.h"
#include "render/TimeWarp.h"
#include "scene/Scene.h"

#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace lumivex {

// The one writer of numbers for both the help and the refusals, so that a limit reads the same in
// each.
std::string OptionNumberText(double value)
{
    return RealText(value, 15);
}

namespace {

// Writes sizes as "1920x1080", the same form that SizeOf reads back.
std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string SizeText(QSize size)
{
    return SizeText(size.width(), size.height());
}

// The preset's size, by its index into FrameSizes; the index must be within that table.
std::string FrameText(std::size_t preset)
{
    return SizeText(FrameSizes[preset].Width, FrameSizes[preset].Height);
}

// "1 second", "0.5 seconds".
std::string Seconds(double seconds)
{
    // Singular only for exactly 1, so both 0.5 and 2 take "seconds".
    return OptionNumberText(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string Number(double value)
{
    return OptionNumberText(value);
}

// The sizes offered for each frame, grouped as the help tells them.
std::string SizeHelp()
{
    std::string wide, narrow, wideFrame;
    // Each frame is sorted by its shape: 4:3 when width times 3 equals height times 4 (640x480:
    // 1920 = 1920), 16:9 when width times 9 equals height times 16 (1920x1080: 17280 = 17280). A
    // later frame of the same shape overwrites the earlier list, so one list per shape is kept.
    for (std::size_t i = 0; i < std::size(FrameSizes); ++i) {
        const QSize frame(FrameSizes[i].Width, FrameSizes[i].Height);
        const auto offered = OfferedVideoSizes(frame);
        std::string list;
        // Entry 0 of the offered sizes is left out; the rest are joined with commas.
        for (std::size_t k = 1; k < offered.size(); ++k)
            list += (k == 1 ? "" : ", ") + SizeText(offered[k]);
        if (frame.width() * 3 == frame.height() * 4)
            narrow = list;
        else if (frame.width() * 9 == frame.height() * 16) {
            wide = list;
            wideFrame = FrameText(i);
        }
    }
    // And for each upright or square frame.
    std::string others;
    // Frames from OptionFrameSizes on are listed one by one, each list followed by "for WxH; ".
    for (std::size_t i = OptionFrameSizes; i < std::size(FrameSizes); ++i) {
        const auto offered = OfferedVideoSizes(QSize(FrameSizes[i].Width, FrameSizes[i].Height));
        for (std::size_t k = 1; k < offered.size(); ++k)
            others += (k == 1 ? "" : ", ") + SizeText(offered[k]);
        others += " for " + FrameText(i) + "; ";
    }
    // Every number comes from FrameSizes, OfferedVideoSizes and the width limits at call time, so
    // the help follows those tables.
    return "video size (default: the frame's own). Offered with the frame's shape: " + wide + " for " + wideFrame + "; "
        + narrow + " for the other landscape frames; " + others + "any size of the frame's shape "
        + std::to_string(MinVideoWidth) + " to " + std::to_string(MaxVideoWidth)
        + " pixels wide is taken (even sides for a video file). A size of another shape is refused naming "
          "the frame that has it. The frame's view is scaled to it and drawn from the picture file's own "
          "pixels, not from the copy the holder shows.";
}

std::vector<OptionChoice> CodecChoices()
{
    std::vector<OptionChoice> choices;
    // Each codec is named as NameOf names it and valued by its enum, which SetWhole casts back.
    for (VideoCodec codec : AllVideoCodecs())
        choices.push_back({NameOf(codec), static_cast<int>(codec)});
    return choices;
}

std::vector<OptionChoice> DepthChoices()
{
    // The names are the values' own digits, so --depth takes exactly "8" or "10".
    return {{"8", 8}, {"10", 10}};
}

std::vector<OptionChoice> EaseChoices()
{
    // The values are the Easing enum's, which SetWhole casts back.
    return {{"ends", static_cast<int>(Easing::Ends)}, {"nodes", static_cast<int>(Easing::Nodes)}};
}

// "one of a, b, c" / "'a' or 'b'" / "8 or 10", as the refusals name the choices.
std::string ChoiceList(const std::vector<OptionChoice>& choices, bool quoted, bool oneOf)
{
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string name = quoted ? "'" + choices[i].Name + "'" : choices[i].Name;
        // In a one-of list, every name after the first takes ", ". Otherwise the last name takes "
        // or ": for 'ends' and 'nodes', i = 1 is the last, giving "'ends' or 'nodes'". Three plain
        // choices with oneOf give "one of a, b, c".
        list += (i == 0 ? "" : oneOf ? ", " : i + 1 == choices.size() ? " or " : ", ") + name;
    }
    return oneOf ? "one of " + list : list;
}

// Rows fill ExportOption in declaration order: name, value name, caption, help, type, member, Min,
// Max, Default, Expected, OutOfRange, Choices; the trailing ones keep their defaults. --size,
// --audio, --codec and --depth carry no OutOfRange text, so OutOfRangeValue never refuses them.
// --audio leaves Expected null, which ReadOption never calls for a File row. --duration's Min of 0
// is exclusive, as its Seconds type requires.
const ExportOption Rows[] = {
    {"--size", "WxH", QT_TRANSLATE_NOOP("Lumivex", "视频尺寸："), SizeHelp, ExportOption::Type::Size,
        &ExportSettings::VideoSize, 0, 0, 0, [] { return std::string("WIDTHxHEIGHT in pixels, e.g. 1920x1080"); }},
    {"--fps", "N", QT_TRANSLATE_NOOP("Lumivex", "帧率："),
        [] {
            return "frames per second, " + std::to_string(MinFps) + " to " + std::to_string(MaxFps) + " (default "
                + std::to_string(DefaultFps) + "; a GIF at most " + std::to_string(GifMaxFps)
                + "): a whole number, 23.976, 29.97, 59.94 or a fraction such as 24000/1001, written exactly";
        },
        ExportOption::Type::Rate, &ExportSettings::Fps, MinFps, MaxFps, static_cast<double>(DefaultFps),
        [] {
            return "a rate from " + std::to_string(MinFps) + " to " + std::to_string(MaxFps)
                + ": a whole number, 23.976, 29.97, 59.94 or a fraction such as 24000/1001";
        },
        QT_TRANSLATE_NOOP("Lumivex", "帧率应为每秒%1到%2帧，而不是%3。")},
    {"--crf", "N", QT_TRANSLATE_NOOP("Lumivex", "质量："),
        [] {
            return "video quality on x264's constant rate factor scale from " + std::to_string(MinCrf)
                + " (best, largest file) to " + std::to_string(MaxCrf) + "; default " + std::to_string(DefaultCrf)
                + " (the window's 高); " + std::to_string(StandardCrf) + " is its 标准, " + std::to_string(HighestCrf)
                + " its 最高. x265 takes it 5 higher, VP9 and AV1 on their 0-63 scale, ProRes as its profile "
                  "(HQ up to 18, 422 up to 27, LT up to 35, Proxy above); FFV1 is lossless";
        },
        ExportOption::Type::Whole, &ExportSettings::Crf, MinCrf, MaxCrf, DefaultCrf,
        [] { return "a whole number from " + std::to_string(MinCrf) + " to " + std::to_string(MaxCrf); },
        QT_TRANSLATE_NOOP("Lumivex", "视频质量（CRF）应为%1到%2的整数，而不是%3。")},
    {"--audio", "FILE", QT_TRANSLATE_NOOP("Lumivex", "配乐…"),
        [] {
            return "music for a video (any audio file FFmpeg reads): AAC in .mp4 and .mkv (FLAC beside FFV1; AAC "
                   "is copied when it is AAC already and no longer than the video), Opus in .webm, PCM in .mov; music "
                   "longer than the video is cut to its length and fades out over the last "
                + Seconds(AudioFadeSeconds) + ", shorter music just ends. An unreadable file is refused (status "
                + std::to_string(ExitBadInput) + ") before any frame is drawn";
        },
        ExportOption::Type::File, &ExportSettings::AudioPath},
    {"--codec", "NAME", nullptr,
        [] {
            return "the video's codec, " + ChoiceList(CodecChoices(), false, true)
                + ": h264 (x264, .mp4's and .mkv's default), hevc (x265, tagged hvc1), av1 (SVT-AV1), vp9 "
                  "(libvpx, .webm's default), prores (422 HQ, .mov's default), ffv1 (lossless); each container "
                  "takes ("
                + CodecsByContainer() + ")";
        },
        ExportOption::Type::Choice, &ExportSettings::Codec, 0, 0, 0,
        [] { return ChoiceList(CodecChoices(), false, true); }, nullptr, CodecChoices},
    {"--depth", "8|10", QT_TRANSLATE_NOOP("Lumivex", "位深："),
        [] {
            return std::string("bits per channel, 8 (default) or 10 for hevc (Main 10), av1, vp9 (profile 2) and "
                               "ffv1; ProRes is always 10-bit");
        },
        ExportOption::Type::Choice, &ExportSettings::Depth, 0, 0, 8,
        [] { return ChoiceList(DepthChoices(), false, false); }, nullptr, DepthChoices},
    {"--shutter", "DEG", QT_TRANSLATE_NOOP("Lumivex", "动态模糊："),
        [] {
            return "motion blur: each frame averages the view along its path while a film camera's shutter of DEG "
                   "degrees (0 to "
                + std::to_string(MaxShutterDegrees)
                + ") would stay open, centred on the frame's time; 180 is film's usual, 360 the smoothest; 0 "
                  "(default) draws sharp frames. A frame takes a drawing per half pixel of travel at its fastest "
                  "point (at least 8 x sqrt(travel)), so a fast pan takes longer; a still view takes one";
        },
        ExportOption::Type::Whole, &ExportSettings::ShutterDegrees, 0, MaxShutterDegrees, 0,
        [] { return "a whole number of degrees from 0 to " + std::to_string(MaxShutterDegrees); },
        QT_TRANSLATE_NOOP("Lumivex", "动态模糊的快门角度应为%1到%2度，而不是%3。")},
    {"--ease", "ends|nodes", QT_TRANSLATE_NOOP("Lumivex", "缓入缓出："),
        [] {
            return "'ends': the motion starts from rest and comes to rest (at the ends and at each pause) over up "
                   "to "
                + Seconds(LongestEaseMs / 1000)
                + ", its speed rising and falling smoothly; the video grows by that time. 'nodes' also blends each "
                  "change of speed at a node. Without it the video moves exactly as playback in the window";
        },
        ExportOption::Type::Choice, &ExportSettings::Ease, 0, 0, 0,
        [] { return ChoiceList(EaseChoices(), true, false); }, nullptr, EaseChoices},
    {"--duration", "SECONDS", QT_TRANSLATE_NOOP("Lumivex", "时长："),
        [] {
            // MaxDurationMs is made a double before dividing, so a limit that is not a whole
            // number of seconds keeps its fraction.
            return "the video lasts this long (to the frame): its time is stretched or shrunk evenly, pauses and "
                   "easing in proportion; at most "
                + Number(static_cast<double>(NodeLimits::MaxDurationMs) / 1000)
                + " seconds. Without it the speeds decide";
        },
        ExportOption::Type::Seconds, &ExportSettings::DurationSeconds, 0,
        static_cast<double>(NodeLimits::MaxDurationMs) / 1000, 12,
        [] {
            return "a number of seconds above 0 and at most "
                + Number(static_cast<double>(NodeLimits::MaxDurationMs) / 1000);
        },
        QT_TRANSLATE_NOOP("Lumivex", "视频时长应为大于%1、至多%2的秒数，而不是%3。")},
};

// Reaches the member the row's pointer names. T must be the alternative the row holds, or std::get
// throws std::bad_variant_access, so callers test holds_alternative first or rely on the row's
// Type.
template <class T> T& MemberOf(const ExportOption& row, ExportSettings& settings)
{
    return settings.*std::get<T ExportSettings::*>(row.Member);
}

// The same for reading only, as NumberOf uses it.
template <class T> const T& MemberOf(const ExportOption& row, const ExportSettings& settings)
{
    return settings.*std::get<T ExportSettings::*>(row.Member);
}

// Takes only a whole run of digits with an optional leading minus. from_chars takes no '+' or
// spaces, the end check refuses "12a", and a value beyond int sets an error, so each of these
// gives nullopt. "-3" is taken here and left to the range check.
std::optional<int> WholeOf(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "WxH" (or "WXH"): two whole numbers above 0.
std::optional<QSize> SizeOf(const std::string& text)
{
    // The first x or X splits the text: "1920x1080" gives 1920 and 1080. "1920x" has an empty
    // height and "0x5" a side not above 0, so both give nullopt; "1x2x3" fails because "2x3" is
    // not whole.
    const auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return std::nullopt;
    const std::string_view all(text);
    const auto width = WholeOf(all.substr(0, cross));
    const auto height = WholeOf(all.substr(cross + 1));
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QSize(*width, *height);
}

// Sets a whole number into the row's member, whichever of int or
// optional<int> it is.
void SetWhole(const ExportOption& row, ExportSettings& settings, int value)
{
    // A member of any other type is left as it was, with no error.
    if (std::holds_alternative<int ExportSettings::*>(row.Member))
        MemberOf<int>(row, settings) = value;
    else if (std::holds_alternative<std::optional<int> ExportSettings::*>(row.Member))
        MemberOf<std::optional<int>>(row, settings) = value;
    else if (std::holds_alternative<std::optional<VideoCodec> ExportSettings::*>(row.Member))
        MemberOf<std::optional<VideoCodec>>(row, settings) = static_cast<VideoCodec>(value);
    else if (std::holds_alternative<Easing ExportSettings::*>(row.Member))
        MemberOf<Easing>(row, settings) = static_cast<Easing>(value);
}

// Whether the text is a value of the row's type; sets it if so.
bool Read(const ExportOption& row, ExportSettings& settings, const std::string& text)
{
    // Each case writes the member only on success, except File, which stores the text even when it
    // is empty.
    switch (row.Kind) {
    case ExportOption::Type::Whole: {
        const auto value = WholeOf(text);
        if (value)
            SetWhole(row, settings, *value);
        return value.has_value();
    }
    case ExportOption::Type::Seconds: {
        double seconds = 0;
        // from_chars parses "inf" and "nan", which the isfinite test refuses. Zero and negative
        // numbers pass here and are refused later by OutOfRangeValue.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
            return false;
        MemberOf<std::optional<double>>(row, settings) = seconds;
        return true;
    }
    case ExportOption::Type::Rate: {
        const auto rate = FrameRateOfText(text);
        if (rate)
            MemberOf<FrameRate>(row, settings) = *rate;
        return rate.has_value();
    }
    case ExportOption::Type::Size: {
        const auto size = SizeOf(text);
        if (size)
            MemberOf<QSize>(row, settings) = *size;
        return size.has_value();
    }
    case ExportOption::Type::File:
        // An empty name is stored but reported false, so ReadOption answers "needs a file name".
        MemberOf<std::string>(row, settings) = text;
        return !text.empty();
    case ExportOption::Type::Choice: {
        const auto choices = row.Choices();
        // A codec is named as FFmpeg's descriptors name it, in any case.
        if (std::holds_alternative<std::optional<VideoCodec> ExportSettings::*>(row.Member)) {
            // The codec row is matched by VideoCodecNamed, not by its Choices names. Every other
            // choice row needs the exact name, case included.
            const auto codec = VideoCodecNamed(text);
            if (codec)
                SetWhole(row, settings, static_cast<int>(*codec));
            return codec.has_value();
        }
        const auto found
            = std::find_if(choices.begin(), choices.end(), [&text](const OptionChoice& c) { return c.Name == text; });
        if (found != choices.end())
            SetWhole(row, settings, found->Value);
        return found != choices.end();
    }
    }
    // Reached only for a Type value outside the cases above.
    return false;
}

// The row's number in `settings`, when it has one set.
std::optional<double> NumberOf(const ExportOption& row, const ExportSettings& settings)
{
    // Only int, optional<int>, optional<double> and FrameRate members give a number. A size, a
    // file, a codec or an easing gives nullopt and so is never out of range. A rate is Num over
    // Den: 24000/1001 gives about 23.976.
    const ExportSettings& s = settings;
    if (std::holds_alternative<int ExportSettings::*>(row.Member))
        return MemberOf<int>(row, s);
    if (std::holds_alternative<std::optional<int> ExportSettings::*>(row.Member)) {
        const auto value = MemberOf<std::optional<int>>(row, s);
        return value ? std::optional<double>(*value) : std::nullopt;
    }
    if (std::holds_alternative<std::optional<double> ExportSettings::*>(row.Member))
        return MemberOf<std::optional<double>>(row, s);
    if (std::holds_alternative<FrameRate ExportSettings::*>(row.Member)) {
        const FrameRate rate = MemberOf<FrameRate>(row, s);
        return static_cast<double>(rate.Num) / rate.Den;
    }
    return std::nullopt;
}

} // namespace

std::span<const ExportOption> ExportOptionRows()
{
    // The span views the static table, so it stays valid for the program's whole run.
    return Rows;
}

const ExportOption& ExportOptionNamed(std::string_view name)
{
    // Names are matched exactly, so "crf" without its dashes finds no row; the name must be a
    // row's, as the assert checks.
    const auto* row
        = std::find_if(std::begin(Rows), std::end(Rows), [name](const ExportOption& r) { return r.Name == name; });
    Q_ASSERT(row != std::end(Rows));
    return *row;
}

std::optional<std::string> ReadOption(const ExportOption& row, ExportSettings& settings, const std::string& text)
{
    // nullopt means the value was taken. A bad --fps yields "--fps must be " plus Expected() plus
    // ", not '<text>'"; File rows never reach Expected.
    if (Read(row, settings, text))
        return std::nullopt;
    if (row.Kind == ExportOption::Type::File)
        return std::string(row.Name) + " needs a file name";
    return std::string(row.Name) + " must be " + row.Expected() + ", not '" + text + "'";
}

std::optional<std::string> OutOfRangeValue(const ExportOption& row, const ExportSettings& settings)
{
    // A row without an OutOfRange text, or an optional member left unset, is never refused.
    if (!row.OutOfRange)
        return std::nullopt;
    const auto value = NumberOf(row, settings);
    if (!value)
        return std::nullopt;
    // Seconds are above Min; the others from Min.
    const bool low = row.Kind == ExportOption::Type::Seconds ? !(*value > row.Min) : !(*value >= row.Min);
    if (!low && *value <= row.Max)
        return std::nullopt;
    // A rate is shown as FrameRateText writes it, so the refusal quotes the rate in its own form
    // rather than as a rounded decimal.
    if (std::holds_alternative<FrameRate ExportSettings::*>(row.Member))
        return FrameRateText(settings.*std::get<FrameRate ExportSettings::*>(row.Member));
    return OptionNumberText(*value);
}

} // namespace lumivex
