#pragma once

#include <string_view>

namespace lumivex {

// Whether a node list's bytes are UTF-16 text (as some editors save "Unicode"
// text): a UTF-16 byte order mark, or a zero byte in every second place of
// its start and in no other, as ASCII written in UTF-16 gives. Such a file is
// named for what it is rather than read as UTF-8 with zero bytes in it.
bool LooksLikeUtf16(std::string_view bytes);

} // namespace lumivex
