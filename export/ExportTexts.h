#pragma once

#include "encode/ExportProblem.h"
#include "render/Timeline.h"

#include <string>

namespace lumivex {

// ExportProblem::Kind::PictureTooLarge's Detail when the picture's sides are
// within the limit but its decode would take more memory than a load may.
inline constexpr const char* PictureMemoryDetail = "memory";

// What stops an export, and a fault that ends playback early (a note after
// a finished export). Each is written once, in Chinese, with its English
// translation in the program's catalogue (resources/Translation.h).

// In the installed language: the window's, Chinese unless the user's
// languages put English first.
std::string UserText(const ExportProblem& problem);
std::string UserText(const PanFault& fault);

// In English whatever is installed: lumivex-render's messages and the logs.
std::string EnglishText(const ExportProblem& problem);
std::string EnglishText(const PanFault& fault);

} // namespace lumivex
