// Blanks around an entry of the stand-ins' own text files (fault list, machine facts).
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

// The text without the spaces, tabs and carriage returns around it.
inline std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace platform::win
