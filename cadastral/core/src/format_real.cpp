/*
 * Formats reals as text, either with printf's %g or with the host's decimal conversion (mode 2) to
 * a given number of places.
 */
#include "cadastral/format_real.h"

#include <cstdio>

#include "platform/cad/ads_units.h"

namespace cadastral {

std::string FormatReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string FormatDecimal(double value, int decimals) {
    char text[64] = {};
    acdbRToS(value, 2, decimals, text);
    return text;
}

}  // namespace cadastral
