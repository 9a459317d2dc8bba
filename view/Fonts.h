#pragma once

#include <QFont>
#include <QStringList>

namespace lumivex {

// Families with Simplified Chinese glyph shapes, best first. Asking for them
// by name keeps the captions from falling back to boxes or to a Japanese
// design of the same characters.
QStringList SimplifiedChineseFamilies();

// The window's font: the first installed family above, 12 pixels high.
QFont InterfaceFont();

} // namespace lumivex
