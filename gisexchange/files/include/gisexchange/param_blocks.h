// The parameter blocks of MapGIS points, lines and areas: little-endian whatever the machine,
// zero where nothing is set.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gis/bas60.h"

namespace gisexchange {

// A fixed, zero-filled block whose setters write values at byte offsets, low byte first, whatever
// the host's byte order. Put32(0, 0x01020304) stores 04 03 02 01.
template <std::size_t N>
struct ParamBlock {
    BYTE bytes[N] = {};
    void Put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    }
    void Put16(std::size_t at, std::uint16_t v) {
        bytes[at] = static_cast<BYTE>(v);
        bytes[at + 1] = static_cast<BYTE>(v >> 8);
    }
    // A float's bits are copied out with memcpy and stored as a 32-bit value, so the block holds
    // the exact bit pattern.
    void PutFloat(std::size_t at, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(at, bits);
    }
    // The low 32 bits go at the offset and the high 32 bits four bytes later, each half low byte
    // first.
    void PutDouble(std::size_t at, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Put32(at, static_cast<std::uint32_t>(bits));
        Put32(at + 4, static_cast<std::uint32_t>(bits >> 32));
    }
};
using PointParams = ParamBlock<GIS_POINT_PARAM_SIZE>;
using LineParams = ParamBlock<GIS_LINE_PARAM_SIZE>;
using AreaParams = ParamBlock<GIS_AREA_PARAM_SIZE>;

// Values of a block as a file gives it.
inline std::int32_t Get32(const BYTE* p, int at) {
    // Reads from the highest byte down, shifting each time, so p[at] ends up as the lowest byte.
    // This mirrors Put32.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[at + i];
    return static_cast<std::int32_t>(v);
}
// The two bytes are joined low byte first, and the cast gives a sign to values of 0x8000 and
// above.
inline std::int16_t Get16(const BYTE* p, int at) { return static_cast<std::int16_t>(p[at] | (p[at + 1] << 8)); }
inline float GetFloat(const BYTE* p, int at) {
    const std::uint32_t bits = static_cast<std::uint32_t>(Get32(p, at));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline double GetDouble(const BYTE* p, int at) {
    // Casting each Get32 result back to unsigned restores the raw bits before the halves are
    // joined, low half from the offset.
    const std::uint64_t bits = static_cast<std::uint32_t>(Get32(p, at)) |
                               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Get32(p, at + 4))) << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

}  // namespace gisexchange
