#include "path/TextEncoding.h"

#include <algorithm>

namespace lumivex {

bool LooksLikeUtf16(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    // The first characters decide: a node list starts with ASCII.
    const std::size_t checked = std::min<std::size_t>(bytes.size(), 64) & ~std::size_t {1};
    if (checked == 0)
        return false;
    bool zeroEven = true;
    bool zeroOdd = true;
    bool anyEven = false;
    bool anyOdd = false;
    for (std::size_t i = 0; i < checked; i += 2) {
        const bool even = bytes[i] == '\0';
        const bool odd = bytes[i + 1] == '\0';
        zeroEven = zeroEven && even;
        zeroOdd = zeroOdd && odd;
        anyEven = anyEven || even;
        anyOdd = anyOdd || odd;
    }
    // Little-endian: every odd byte zero, no even one; big-endian the other way.
    return (zeroOdd && !anyEven) || (zeroEven && !anyOdd);
}

} // namespace lumivex
