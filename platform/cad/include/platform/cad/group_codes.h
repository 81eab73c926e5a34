// What kind of value a DXF group code (or a result-buffer type) carries.
#pragma once

#include <array>
#include <cstddef>

namespace platform::cad {

enum class GroupValueKind {
    None,    // markers and list brackets: no value
    String,  // text (also handles written as hexadecimal text)
    Real,    // double
    Point,   // three doubles
    Int16,   // 16-bit integer
    Int32,   // 32-bit integer
    Int64,   // 64-bit integer
    Name,    // entity name / object reference
    Binary,  // chunk of raw bytes
    Bool,    // stored as a 16-bit integer
};

namespace detail {
// The kinds of the codes of drawing files (0 to 1071), worked out when the host is built: every
// buffer of every chain asks.
inline constexpr int kTabledCodes = 1072;
extern const std::array<GroupValueKind, kTabledCodes> kTabledKinds;
GroupValueKind UntabledKindOf(int code);
}  // namespace detail

// The value kind of a group code or of one of the host's RT* types; None for codes that carry no
// value and for unknown codes (check IsKnownGroupCode).
inline GroupValueKind GroupKindOf(int code) {
    if (code >= 0 && code < detail::kTabledCodes)
        return detail::kTabledKinds[static_cast<std::size_t>(code)];
    return detail::UntabledKindOf(code);
}
bool IsKnownGroupCode(int code);
// The y or z group of a point (20-37, 120-139, 220-239, 1020-1039): part of the point that its x
// group starts, a real of its own only where it stands alone.
bool IsPointFollowerCode(int code);

}  // namespace platform::cad
