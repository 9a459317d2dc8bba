#pragma once

#include "encode/ExportProblem.h"
#include "render/Timeline.h"

#include <string>

namespace lumivex {

// What stops an export, in the words of each front end.
std::string EnglishText(const ExportProblem& problem);
std::string ChineseText(const ExportProblem& problem);

// A fault that ends playback early, as a note after a finished export.
std::string EnglishText(const PanFault& fault);
std::string ChineseText(const PanFault& fault);

} // namespace lumivex
