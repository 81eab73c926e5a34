#include "drawingutil/view_window.h"

#include <algorithm>

#include "platform/cad/ads_transform.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_view_record.h"
#include "platform/cad/system_variables.h"

#include "drawingutil/entity_extents.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/selection_reach.h"

using namespace drawingutil;

namespace {

bool ReadPoint(const char* name, AcGePoint3d& point) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || (value.restype != RTPOINT && value.restype != RT3DPOINT))
        return false;
    point.set(value.resval.rpoint[0], value.resval.rpoint[1], value.restype == RT3DPOINT ? value.resval.rpoint[2] : 0);
    return true;
}

bool ReadReal(const char* name, double& real) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL)
        return false;
    real = value.resval.rreal;
    return true;
}

int ReadShort(const char* name) {
    resbuf value{};
    if (acedGetVar(name, &value) != RTNORM || value.restype != RTSHORT)
        return 0;
    return value.resval.rint;
}

// User coordinates into world ones; a point (or, with `vector`, a direction) the host cannot
// move keeps its value.
AcGePoint3d UserToWorld(const AcGePoint3d& point, bool vector) {
    ads_point from = {point.x, point.y, point.z}, to = {0, 0, 0};
    if (acdbUcs2Wcs(from, to, vector) != RTNORM)
        return point;
    return AcGePoint3d(to[0], to[1], to[2]);
}

// A point from one of the host's systems (0 world, 1 user, 2 display) into another; a point the
// host cannot move keeps its value.
AcGePoint3d Moved(const AcGePoint3d& point, int fromSystem, int toSystem) {
    resbuf from{}, to{};
    from.restype = to.restype = RTSHORT;
    from.resval.rint = fromSystem;
    to.resval.rint = toSystem;
    ads_point given = {point.x, point.y, point.z}, moved = {0, 0, 0};
    if (acedTrans(given, &from, &to, 0, moved) != RTNORM)
        return point;
    return AcGePoint3d(moved[0], moved[1], moved[2]);
}

// User coordinates into those of the current view's display.
AcGePoint3d UserToDisplay(const AcGePoint3d& point) { return Moved(point, 1, 2); }

// The view's window and whether the view is a plan view of the world; with `turned` false, the
// corners of a turned view are left untouched.
bool ViewWindow(AcGePoint3d& lowerLeft, AcGePoint3d& upperRight, bool& plan, bool turned) {
    AcGePoint3d screen, centre;
    double height = 0;
    if (!ReadPoint("SCREENSIZE", screen) || !ReadPoint("VIEWCTR", centre) || !ReadReal("VIEWSIZE", height) ||
        !(screen.y > 0))
        return false;
    double width = height * screen.x / screen.y;
    plan = PlanViewOfWorld();
    if (plan) {
        lowerLeft.set(centre.x - width / 2, centre.y - height / 2, 0);
        upperRight.set(centre.x + width / 2, centre.y + height / 2, 0);
        return true;
    }
    if (!turned)
        return true;
    // The centre is given in the UCS and the view's rectangle is the display's, which a twist
    // turns in the world: the world's box around its corners.
    const AcGePoint3d middle = UserToDisplay(centre);
    for (int i = 0; i < 4; ++i) {
        const AcGePoint3d corner = Moved(
            AcGePoint3d(middle.x + (i % 3 == 0 ? -width : width) / 2, middle.y + (i < 2 ? -height : height) / 2, 0), 2,
            0);
        if (i == 0) {
            lowerLeft.set(corner.x, corner.y, 0);
            upperRight.set(corner.x, corner.y, 0);
        }
        lowerLeft.set(std::min(lowerLeft.x, corner.x), std::min(lowerLeft.y, corner.y), 0);
        upperRight.set(std::max(upperRight.x, corner.x), std::max(upperRight.y, corner.y), 0);
    }
    return true;
}

}  // namespace

bool GetViewWindow(AcGePoint3d& lowerLeft, AcGePoint3d& upperRight) {
    bool plan = false;
    return ViewWindow(lowerLeft, upperRight, plan, true);
}

bool GetPlanViewWindow(AcGePoint3d& lowerLeft, AcGePoint3d& upperRight, bool& plan) {
    return ViewWindow(lowerLeft, upperRight, plan, false);
}

bool SaveViewState(AcDbViewTableRecord& view) {
    int mode = ReadShort("VIEWMODE");
    view.setPerspectiveEnabled((mode & 1) != 0);
    view.setFrontClipEnabled((mode & 2) != 0);
    view.setBackClipEnabled((mode & 4) != 0);
    view.setFrontClipAtEye((mode & 16) == 0);
    double real = 0;
    AcGePoint3d point;
    if (ReadReal("BACKZ", real))
        view.setBackClipDistance(real);
    if (ReadPoint("VIEWCTR", point)) {
        AcGePoint3d display = UserToDisplay(point);
        view.setCenterPoint(AcGePoint2d(display.x, display.y));
    }
    if (ReadReal("FRONTZ", real))
        view.setFrontClipDistance(real);
    if (ReadReal("LENSLENGTH", real))
        view.setLensLength(real);
    if (ReadPoint("TARGET", point))
        view.setTarget(UserToWorld(point, false));
    if (ReadPoint("VIEWDIR", point)) {
        AcGePoint3d direction = UserToWorld(point, true);
        view.setViewDirection(AcGeVector3d(direction.x, direction.y, direction.z));
    }
    double height = 0;
    if (ReadReal("VIEWSIZE", height))
        view.setHeight(height);
    if (ReadReal("VIEWTWIST", real))
        view.setViewTwist(real);
    // The drawing view's client area is the screen the view variables describe.
    AcGePoint3d client;
    if (!ReadPoint("SCREENSIZE", client) || !(client.y > 0))
        return false;
    view.setWidth(height * client.x / client.y);
    return true;
}

bool GetPointsExtents(const AcGePoint2dArray& points, AcGePoint3d& lowerLeft, AcGePoint3d& upperRight, double margin) {
    if (points.isEmpty())
        return false;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int i = 0; i < points.length(); ++i) {
        const AcGePoint2d& p = points[i];
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    lowerLeft.set(minX - margin, minY - margin, 0);
    upperRight.set(maxX + margin, maxY + margin, 0);
    return true;
}

bool EntityExtents(const ads_name entity, AcGePoint3d& lowerLeft, AcGePoint3d& upperRight, double margin) {
    Opened<AcDbEntity> object(entity, AcDb::kForRead);
    AcDbExtents extents;
    if (!object || !GeomExtentsOf(*object.get(), extents))
        return false;
    lowerLeft.set(extents.minPoint().x - margin, extents.minPoint().y - margin, 0);
    upperRight.set(extents.maxPoint().x + margin, extents.maxPoint().y + margin, 0);
    return true;
}
