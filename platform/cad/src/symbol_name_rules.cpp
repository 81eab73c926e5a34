/*
 * Measures and checks one character of a symbol name at a time. SymbolNameCharLength gives a
 * character's width in bytes: its GBK length, or 7 for a Unicode escape of the form \U+ followed
 * by four hex digits. IsRefusedSymbolNameChar takes that width and refuses only single-byte
 * characters.
 */
#include "symbol_name_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/text/gbk.h"

namespace platform::cad {

namespace {
bool IsUnicodeEscape(std::string_view name, std::size_t i) {
    if (i + 7 > name.size() || name[i] != '\\' || (name[i + 1] != 'U' && name[i + 1] != 'u') || name[i + 2] != '+')
        return false;
    for (std::size_t k = i + 3; k < i + 7; ++k)
        if (std::isxdigit(static_cast<unsigned char>(name[k])) == 0)
            return false;
    return true;
}
}  // namespace

std::size_t SymbolNameCharLength(std::string_view name, std::size_t i) {
    // The width is at least 1, so a caller stepping through the name always moves on.
    std::size_t length = std::max<std::size_t>(platform::text::GbkCharLength(name, i), 1);
    return length == 1 && IsUnicodeEscape(name, i) ? 7 : length;
}

bool IsRefusedSymbolNameChar(std::string_view name, std::size_t i, std::size_t length) {
    if (length != 1)
        return false;
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A NUL byte is caught by c < 0x20 before strchr is reached, where it would match the list's
    // terminator. Multibyte characters and escapes are never refused, and '*' is allowed only as
    // the first character.
    return c < 0x20 || std::strchr("<>/\\\":;?|,=`", c) != nullptr || (c == '*' && i != 0);
}

}  // namespace platform::cad
