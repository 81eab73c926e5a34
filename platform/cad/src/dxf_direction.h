// A direction as a record of a file gives it (an extrusion, 210; an ellipse's major axis, 11).
// Numbers as large as a double holds are normalised, but "inf" and "nan" give no direction at all:
// a record holding one is refused, as other records the host cannot read are.
#pragma once

#include <cmath>

#include "platform/cad/dxf_tag.h"

namespace platform::cad {

// Whether the tag, where there is one, holds a direction with every coordinate a finite number.
inline bool IsFiniteDirection(const DxfTag* tag) {
    return tag == nullptr ||
           (std::isfinite(tag->point.x) && std::isfinite(tag->point.y) && std::isfinite(tag->point.z));
}

}  // namespace platform::cad
