#pragma once

#include "picture/PictureDecoder.h"
#include "picture/PictureFailures.h"

#include <string>

namespace lumivex {

// The window caption after a load: the path follows the prefix; a refused
// file adds its reason in brackets.
inline constexpr const char* LoadedCaptionPrefix = "已装载文件：";
inline constexpr const char* NotLoadedCaptionPrefix = "无法装载文件：";

inline constexpr const char* UndecodableText = "无法解码";

// What is at a path that is no file at all, for the caption's note.
inline constexpr const char* FolderNotPictureText = "不是图像文件：是文件夹";
inline constexpr const char* DeviceNotPictureText = "不是图像文件：是设备";
inline constexpr const char* PipeNotPictureText = "不是图像文件：是管道";
inline constexpr const char* SocketNotPictureText = "不是图像文件：是套接字";

// Why a picture file was refused, in plain words, for the caption.
constexpr const char* RefusalText(PictureRefusal refusal)
{
    switch (refusal) {
    case PictureRefusal::NotFound:
        return "找不到文件";
    case PictureRefusal::Unreadable:
        return "无法读取文件";
    case PictureRefusal::NotAPicture:
        return "不是支持的图像格式";
    case PictureRefusal::Damaged:
        return "文件已损坏";
    case PictureRefusal::CutShort:
        return "文件不完整";
    case PictureRefusal::TooLarge:
        return "图像过大";
    case PictureRefusal::OutOfMemory:
        return "内存不足";
    }
    return UndecodableText;
}

// A reason in the caption's full-width brackets.
inline std::string CaptionNote(const char* reason)
{
    return std::string("（") + reason + "）";
}

// A failed load's reason as the caption shows it, in full-width brackets: a
// picture file's refusal in plain words (a picture too large with the
// limit), any other failure as undecodable.
inline std::string RefusalNote(const Failure& failure)
{
    const bool refused = failure.Kind() == FailureKind::Picture;
    std::string note = std::string("（") + (refused ? RefusalText(failure.Refusal()) : UndecodableText);
    if (refused && failure.Refusal() == PictureRefusal::TooLarge)
        note += "，最大" + std::to_string(PictureSideLimit) + " × " + std::to_string(PictureSideLimit) + "像素";
    return note + "）";
}

} // namespace lumivex
