#pragma once

#include <QString>

#include <string>

namespace lumivex {

// The controls hold their texts as UTF-8; the widgets show them as QString.
inline QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace lumivex
