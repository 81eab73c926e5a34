/*
 * Lets selections be made from world points whatever the current UCS and view, and supplies the
 * geometric tests around selection: box comparisons with a safety margin, whether an entity is
 * shown or in the current space, and whether a segment meets a box. SelectAtWorldPoints passes a
 * request straight to the host when the world is already the plan view, otherwise it translates
 * the points into the UCS and, when the screen is turned against the world, swaps a rectangle for
 * a polygon of its world corners.
 */
#include "drawingutil/selection_reach.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawingutil/host_objects.h"
#include "platform/cad/ads_transform.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/selection.h"
#include "platform/cad/system_variables.h"
#include "platform/text/gbk.h"

namespace drawingutil {

// The largest of three floors. If the point tolerance were 1e-10 and the largest coordinate 1e6,
// the candidates are 1e-6, 1e-7 and 1e-3, so the margin is 1e-3.
double ClearMargin(double magnitude) {
    constexpr double kLeast = 1e-6;          // in drawing units
    constexpr double kOfTolerance = 1000.0;  // times the drawing's point tolerance
    constexpr double kOfMagnitude = 1e-9;    // times the largest coordinate
    return std::max({kLeast, kOfTolerance * AcGeContext::gTol.equalPoint(), kOfMagnitude * std::fabs(magnitude)});
}

// True only when every side lies more than `margin` inside the window; a box touching an edge
// within the margin is not clearly inside.
bool BoxClearlyInside(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& windowLow,
                      const AcGePoint2d& windowHigh, double margin) {
    return low.x > windowLow.x + margin && low.y > windowLow.y + margin && high.x < windowHigh.x - margin &&
           high.y < windowHigh.y - margin;
}

// True when any side lies more than `margin` beyond the window; a box near an edge can be neither
// clearly inside nor clearly out.
bool BoxClearlyOutOf(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& windowLow,
                     const AcGePoint2d& windowHigh, double margin) {
    return low.x < windowLow.x - margin || low.y < windowLow.y - margin || high.x > windowHigh.x + margin ||
           high.y > windowHigh.y + margin;
}

// True when the boxes leave a gap wider than `margin` on either axis.
bool BoxesClearlyApart(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& otherLow,
                       const AcGePoint2d& otherHigh, double margin) {
    return high.x + margin < otherLow.x || otherHigh.x + margin < low.x || high.y + margin < otherLow.y ||
           otherHigh.y + margin < low.y;
}

// True when the UCS is the world, there is no twist and the view looks straight down a direction
// with no X or Y part and a positive Z; the comparisons are exact.
bool PlanViewOfWorld() {
    resbuf world{}, twist{}, direction{};
    return acedGetVar("WORLDUCS", &world) == RTNORM && world.restype == RTSHORT && world.resval.rint == 1 &&
           acedGetVar("VIEWTWIST", &twist) == RTNORM && twist.restype == RTREAL && twist.resval.rreal == 0 &&
           acedGetVar("VIEWDIR", &direction) == RTNORM && direction.restype == RT3DPOINT &&
           direction.resval.rpoint[0] == 0 && direction.resval.rpoint[1] == 0 && direction.resval.rpoint[2] > 0;
}

namespace {

// Whether the screen's axes are the world's: no twist, and the view straight down on the world's
// plane (its direction is given in the UCS).
bool ScreenSquareToWorld() {
    resbuf twist{}, direction{};
    if (acedGetVar("VIEWTWIST", &twist) != RTNORM || twist.restype != RTREAL || twist.resval.rreal != 0 ||
        acedGetVar("VIEWDIR", &direction) != RTNORM || direction.restype != RT3DPOINT)
        return false;
    resbuf user{}, world{};
    user.restype = world.restype = RTSHORT;
    user.resval.rint = 1;
    world.resval.rint = 0;
    ads_point down = {0, 0, 0};
    // Mode 1 converts the direction as a displacement, so the UCS origin does not shift it.
    if (acedTrans(direction.resval.rpoint, &user, &world, 1, down) != RTNORM)
        return false;
    // The X and Y parts may differ from 0 only by a tiny share of the downward part.
    const double tilt = 1e-12 * std::fabs(down[2]);
    return down[2] > 0 && std::fabs(down[0]) <= tilt && std::fabs(down[1]) <= tilt;
}

// The world's point in the UCS, as a 3D point of the host's point lists.
resbuf* UserPoint(double x, double y, double z) {
    resbuf world{}, user{};
    world.restype = user.restype = RTSHORT;
    world.resval.rint = 0;
    user.resval.rint = 1;
    resbuf* item = acutNewRb(RT3DPOINT);
    if (item == nullptr)
        return nullptr;
    const ads_point point = {x, y, z};
    if (acedTrans(point, &world, &user, 0, item->resval.rpoint) != RTNORM) {
        acutRelRb(item);
        return nullptr;
    }
    return item;
}

// The chain of the world's points taken into the UCS; null when a point is not a point or memory
// ran out.
Chain UserChain(const std::vector<AcGePoint3d>& points) {
    Chain chain;
    resbuf* last = nullptr;
    for (const AcGePoint3d& p : points) {
        resbuf* item = UserPoint(p.x, p.y, p.z);
        if (item == nullptr)
            return nullptr;
        if (last == nullptr)
            chain.reset(item);
        else
            last->rbnext = item;
        last = item;
    }
    return chain;
}

}  // namespace

// pt1 and pt2 hold world points. Any mode other than a window or crossing with two corners, or a
// polygon or fence list, goes to the host as given, as does every request in a plan view of the
// world.
int SelectAtWorldPoints(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name selection) {
    using platform::text::GbkEqualNoCase;
    if (mode == nullptr || pt1 == nullptr)
        return acedSSGet(mode, pt1, pt2, filter, selection);
    const bool window = GbkEqualNoCase(mode, "W"), crossing = GbkEqualNoCase(mode, "C");
    const bool corners = (window || crossing) && pt2 != nullptr;
    const bool chain = GbkEqualNoCase(mode, "WP") || GbkEqualNoCase(mode, "CP") || GbkEqualNoCase(mode, "F");
    if ((!corners && !chain) || PlanViewOfWorld())
        return acedSSGet(mode, pt1, pt2, filter, selection);
    std::vector<AcGePoint3d> points;
    if (corners) {
        const double* a = static_cast<const double*>(pt1);
        const double* b = static_cast<const double*>(pt2);
        // With an untwisted plan view the corners are only moved into the UCS, and the host's
        // rectangle still matches the world's.
        if (ScreenSquareToWorld()) {
            // The screen's rectangle of the two corners is the world's.
            ads_point user1{}, user2{};
            resbuf world{}, user{};
            world.restype = user.restype = RTSHORT;
            world.resval.rint = 0;
            user.resval.rint = 1;
            if (acedTrans(a, &world, &user, 0, user1) != RTNORM || acedTrans(b, &world, &user, 0, user2) != RTNORM)
                return RTERROR;
            return acedSSGet(mode, user1, user2, filter, selection);
        }
        // Otherwise the rectangle becomes its four world corners as a polygon of the matching
        // kind, all at the first corner's height.
        points = {AcGePoint3d(a[0], a[1], a[2]), AcGePoint3d(b[0], a[1], a[2]), AcGePoint3d(b[0], b[1], a[2]),
                  AcGePoint3d(a[0], b[1], a[2])};
        mode = window ? "WP" : "CP";
    } else {
        // A polygon or fence list is walked; an entry that is not a point sends the whole request
        // to the host unchanged, and a 2D point gets height 0.
        for (auto* rb = static_cast<const resbuf*>(pt1); rb != nullptr; rb = rb->rbnext) {
            if (rb->restype != RTPOINT && rb->restype != RT3DPOINT)
                return acedSSGet(mode, pt1, pt2, filter, selection);
            points.emplace_back(rb->resval.rpoint[0], rb->resval.rpoint[1],
                                rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
        }
    }
    const Chain user = UserChain(points);
    if (!user)
        return RTERROR;
    // The translated points go to the host as a point list in place of pt1.
    return acedSSGet(mode, user.get(), nullptr, filter, selection);
}

// Hidden entities are not shown; an entity whose layer cannot be opened counts as shown when it is
// visible itself.
bool ShownToSelection(const AcDbEntity& entity) {
    if (entity.visibility() != AcDb::kVisible)
        return false;
    Opened<AcDbLayerTableRecord> layer(entity.layerId(), AcDb::kForRead);
    return !layer || (!layer->isOff() && !layer->isFrozen());
}

// False for an entity outside any database.
bool InCurrentSpace(const AcDbEntity& entity) {
    AcDbDatabase* db = entity.database();
    return db != nullptr && entity.ownerId() == db->currentSpaceId();
}

// Clips the segment a + t(b - a), t in [0, 1], against each side of the box, narrowing t0 and t1.
// A zero p means the segment runs parallel to that side and is kept only when on the box's side.
// Example: a (-1, 0.5), b (2, 0.5), box 0 to 1: the X tests give t0 1/3 and t1 2/3, the Y tests
// pass, so it meets. Touching a side counts.
bool SideMeetsBox(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& low, const AcGePoint2d& high) {
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    double dx = b.x - a.x, dy = b.y - a.y;
    return clip(-dx, a.x - low.x) && clip(dx, high.x - a.x) && clip(-dy, a.y - low.y) && clip(dy, high.y - a.y);
}

}  // namespace drawingutil
