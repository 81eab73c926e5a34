// A square view of the given size round a centre, turned by a twist (radians), made current: the
// view in which the tests show that a command answers as in plan view of the world.
#pragma once

#include "platform/cad/db_view_record.h"

namespace dero::testing {

inline Acad::ErrorStatus SetTwistedView(const AcGePoint2d& centre, double size, double twist) {
    AcDbViewTableRecord view;
    view.setCenterPoint(centre);
    view.setHeight(size);
    view.setWidth(size);
    view.setViewTwist(twist);
    return acedSetCurrentView(&view, nullptr);
}

}  // namespace dero::testing
