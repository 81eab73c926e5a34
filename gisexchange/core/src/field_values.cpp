/*
 * Turns the variants a DAO field read returns into the text, long, short and float values the
 * loaders store. NumberOf brings each numeric, boolean, currency or text variant to a double, and
 * the typed readers round and clamp that double.
 */
#include "field_values.h"

#include <cmath>
#include <cstdlib>

namespace gisexchange {
namespace {

// Empty, null and unlisted types count as zero. A text counts by its leading number, so "12ab"
// gives 12.
double NumberOf(const COleVariant& value) {
    switch (value.vt) {
        case VT_I2:
            return value.iVal;
        case VT_I4:
            return value.lVal;
        case VT_R4:
            return value.fltVal;
        case VT_R8:
            return value.dblVal;
        case VT_UI1:
            return value.bVal;
        case VT_BOOL:
            return value.boolVal;
        case VT_CY:
            // Currency holds ten-thousandths, so 12345 gives 1.2345.
            return static_cast<double>(value.cyVal.int64) / 10000.0;
        case VT_BSTR:
            return std::strtod(V_BSTRT(&value), nullptr);
        default:
            return 0;
    }
}

// Whole numbers round to nearest, as the engine's conversion does, and saturate at the type's ends.
template <typename T>
T RoundAndSaturate(double v, double low, double high) {
    // NaN and infinities become zero, which also keeps the cast below defined.
    if (!std::isfinite(v))
        return 0;
    v = std::nearbyint(v);
    // Clamping follows rounding, so 40000.4 read as a short gives 32767.
    return static_cast<T>(v < low ? low : v > high ? high : v);
}

template <typename T>
CString Formatted(const char* format, T value) {
    CString text;
    text.Format(format, value);
    return text;
}

}  // namespace

CString TextOf(const COleVariant& value) {
    switch (value.vt) {
        case VT_BSTR:
            // The BSTR's byte length bounds the text, so it is not cut at an inner zero byte.
            return CString(V_BSTRT(&value), static_cast<int>(SysStringByteLen(value.bstrVal)));
        case VT_EMPTY:
        case VT_NULL:
            return CString();
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_BOOL:
            return Formatted("%ld", static_cast<long>(NumberOf(value)));
        default:
            return Formatted("%g", NumberOf(value));
    }
}

long IntegerOf(const COleVariant& value) {
    return RoundAndSaturate<long>(NumberOf(value), -2147483648.0, 2147483647.0);
}

short ShortOf(const COleVariant& value) { return RoundAndSaturate<short>(NumberOf(value), -32768.0, 32767.0); }

float SingleOf(const COleVariant& value) {
    return value.vt == VT_R4 ? value.fltVal : static_cast<float>(NumberOf(value));
}

}  // namespace gisexchange
