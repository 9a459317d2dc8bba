#pragma once

#include "base/TextMarker.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFailures.h"

namespace lumivex {

// The window caption after a load, as written (Chinese); frame/Loading.cpp
// shows it in the user's language. %1 is the path; a refused file adds its
// reason as %2.
inline constexpr const char* LoadedCaption = LUMIVEX_TEXT("Lumivex", "已装载文件：%1");
inline constexpr const char* NotLoadedCaption = LUMIVEX_TEXT("Lumivex", "无法装载文件：%1（%2）");

inline constexpr const char* UndecodableText = LUMIVEX_TEXT("Lumivex", "无法解码");

// What is at a path that is no file at all, for the caption's note.
inline constexpr const char* FolderNotPictureText = LUMIVEX_TEXT("Lumivex", "不是图像文件：是文件夹");
inline constexpr const char* DeviceNotPictureText = LUMIVEX_TEXT("Lumivex", "不是图像文件：是设备");
inline constexpr const char* PipeNotPictureText = LUMIVEX_TEXT("Lumivex", "不是图像文件：是管道");
inline constexpr const char* SocketNotPictureText = LUMIVEX_TEXT("Lumivex", "不是图像文件：是套接字");

// A picture too large: its reason followed by the limit (%1 pixels a side).
inline constexpr const char* TooLargeLimitText = LUMIVEX_TEXT("Lumivex", "，最大%1 × %1像素");

// Why a picture file was refused, in plain words, for the caption.
constexpr const char* RefusalText(PictureRefusal refusal)
{
    switch (refusal) {
    case PictureRefusal::NotFound:
        return LUMIVEX_TEXT("Lumivex", "找不到文件");
    case PictureRefusal::Unreadable:
        return LUMIVEX_TEXT("Lumivex", "无法读取文件");
    case PictureRefusal::NotAPicture:
        return LUMIVEX_TEXT("Lumivex", "不是支持的图像格式");
    case PictureRefusal::Damaged:
        return LUMIVEX_TEXT("Lumivex", "文件已损坏");
    case PictureRefusal::CutShort:
        return LUMIVEX_TEXT("Lumivex", "文件不完整");
    case PictureRefusal::TooLarge:
        return LUMIVEX_TEXT("Lumivex", "图像过大");
    case PictureRefusal::OutOfMemory:
        return LUMIVEX_TEXT("Lumivex", "内存不足");
    }
    return UndecodableText;
}

} // namespace lumivex
