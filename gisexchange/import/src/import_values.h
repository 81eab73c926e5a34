// Values the importers read from a MapGIS object: its attribute fields, and sizes that draw.
#pragma once

#include <cmath>
#include <string>

#include "platform/gis/w60area.h"

namespace gisexchange {

inline constexpr const char* kParcelCode = "300000";

// A size or angle that draws: a damaged block's NaN or infinity counts as 0.
inline double Drawable(double value) { return std::isfinite(value) ? value : 0.0; }

// The text of a field of the object's attribute record; empty when it has none.
inline std::string FieldText(const CATT_STRU* structure, const ATT_VALUES* values, short position) {
    char buffer[256] = {};
    if (GisGetFieldText(structure, values, position, buffer, sizeof buffer, 0, 0) <= 0)
        return {};
    return buffer;
}

}  // namespace gisexchange
