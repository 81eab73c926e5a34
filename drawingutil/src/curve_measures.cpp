/*
 * Reads and writes the elevation, enclosed area, length and width of a curve entity named by an
 * ads_name. Each function opens the entity through Opened for just the duration of the call, so
 * callers need no particular order. Elevation is chosen by exact class, with isA rather than a
 * kind-of test, so subclasses of the handled classes are not matched. Area and length come from
 * the curve interface, and width comes from the entity's definition list.
 */
#include "drawingutil/curve_measures.h"

#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_spline.h"

#include "drawingutil/curve_kinds.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/point_rings.h"

using namespace drawingutil;

bool CurveElevation(const ads_name entity, double& elevation) {
    Opened<AcDbEntity> object(entity, AcDb::kForRead);
    if (!object)
        return false;
    const AcRxClass* cls = object->isA();
    // Exact class comparison: a lightweight polyline, a 2D polyline or a spline answers, and
    // anything else fails, leaving elevation unchanged.
    if (cls == AcDbPolyline::desc()) {
        elevation = static_cast<AcDbPolyline*>(object.get())->elevation();
        return true;
    }
    if (cls == AcDb2dPolyline::desc()) {
        elevation = static_cast<AcDb2dPolyline*>(object.get())->elevation();
        return true;
    }
    // A spline has no elevation of its own, so the z of its first control point stands in for it.
    if (cls == AcDbSpline::desc()) {
        AcGePoint3d first;
        if (static_cast<AcDbSpline*>(object.get())->getControlPointAt(0, first) != Acad::eOk)
            return false;
        elevation = first.z;
        return true;
    }
    return false;
}

void SetCurveElevation(const ads_name entity, double elevation) {
    Opened<AcDbEntity> object(entity, AcDb::kForWrite);
    if (!object)
        return;
    const AcRxClass* cls = object->isA();
    // Only the two polyline classes are written; a spline or any other class is left untouched,
    // with nothing reported.
    if (cls == AcDbPolyline::desc())
        static_cast<AcDbPolyline*>(object.get())->setElevation(elevation);
    else if (cls == AcDb2dPolyline::desc())
        static_cast<AcDb2dPolyline*>(object.get())->setElevation(elevation);
}

bool GetCurveArea(const ads_name entity, double& area) {
    area = 0;
    Opened<AcDbCurve> curve(entity, AcDb::kForRead);
    // Open curves fail, as does anything that does not open as an AcDbCurve; area is 0 on every
    // failure.
    if (!curve || !curve->isClosed())
        return false;
    double value = 0;
    if (curve->getArea(value) != Acad::eOk)
        return false;
    area = value;
    return true;
}

// Divides the area by the count CurveRingRounds reports for the entity; for example, 300 with a
// count of 3 gives 100. A count of 0 resets area to 0 and fails.
bool GetCurveAreaOnce(const ads_name entity, double& area) {
    if (!GetCurveArea(entity, area))
        return false;
    const int rounds = CurveRingRounds(entity).rounds;
    if (rounds == 0) {
        area = 0;
        return false;
    }
    area /= rounds;
    return true;
}

bool CurveLength(const ads_name entity, double& length) {
    length = 0;
    Opened<AcDbCurve> curve(entity, AcDb::kForRead);
    if (!curve)
        return false;
    double end = 0, distance = 0;
    // The distance at the end parameter is the curve's full length.
    if (curve->getEndParam(end) != Acad::eOk || curve->getDistAtParam(end, distance) != Acad::eOk)
        return false;
    length = distance;
    return true;
}

bool GetPolylineWidth(const ads_name entity, double& width) {
    // The entity must first pass GetCurveKind; then the first group 40 item of its definition list
    // is taken, and width is untouched when none is found.
    if (GetCurveKind(entity, 0) < 0)
        return false;
    Chain list(acdbEntGet(entity));
    for (const resbuf* item = list.get(); item != nullptr; item = item->rbnext) {
        if (item->restype == 40) {
            width = item->resval.rreal;
            return true;
        }
    }
    return false;
}
