/*
 * Maps points and vectors between user (UCS), world and display coordinates of a drawing's current
 * view, and works out which part of the world a view shows. DisplayFrame copies the UCS axes,
 * twist and target once when built, so later changes to the drawing do not reach an existing
 * frame. User-world maps are 3D and go through the UCS axes. World-display maps stay in the plane:
 * they move the target to the origin and turn by the twist. ShownAreaOf builds the shown area from
 * a frame and a view, and ShownArea::Meets tests a box against it.
 */
#include "display_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/db_database.h"
#include "platform/cad/view_state.h"

namespace platform::cad {

bool IsWorldUcs(const AcDbDatabase& database) {
    const AcGePoint3d& o = database.ucsOrigin();
    const AcGeVector3d& x = database.ucsXDir();
    const AcGeVector3d& y = database.ucsYDir();
    // The comparison is exact, so a UCS that is off only by rounding counts as not the world's and
    // takes the mapping path.
    return o.x == 0 && o.y == 0 && o.z == 0 && x.x == 1 && x.y == 0 && x.z == 0 && y.x == 0 && y.y == 1 && y.z == 0;
}

// z_ is built from x_ and y_ in the initializer list, which relies on their declaration ahead of
// z_.
DisplayFrame::DisplayFrame(const AcDbDatabase& database, const ViewState& view)
    : origin_(database.ucsOrigin()),
      x_(database.ucsXDir()),
      y_(database.ucsYDir()),
      z_(x_.crossProduct(y_)),
      target_(view.target.x, view.target.y) {
    // A twist of zero, NaN or infinity counts as no turn, and cos_ and sin_ keep 1 and 0.
    turned_ = view.twist != 0 && std::isfinite(view.twist);
    if (turned_) {
        cos_ = std::cos(view.twist);
        sin_ = std::sin(view.twist);
    }
    // When plain_ is set, every point map returns its input unchanged.
    plain_ = IsWorldUcs(database) && !turned_ && target_.x == 0 && target_.y == 0;
}

AcGePoint3d DisplayFrame::UserToWorld(const AcGePoint3d& p) const {
    if (plain_)
        return p;
    // Example: origin (10,0,0), x_ = (0,1,0), y_ = (-1,0,0); user (1,0,0) maps to (10,1,0).
    return origin_ + x_ * p.x + y_ * p.y + z_ * p.z;
}

AcGeVector3d DisplayFrame::UserToWorld(const AcGeVector3d& v) const {
    if (plain_)
        return v;
    return x_ * v.x + y_ * v.y + z_ * v.z;
}

AcGePoint3d DisplayFrame::WorldToUser(const AcGePoint3d& p) const {
    if (plain_)
        return p;
    const AcGeVector3d v = p - origin_;
    // Dot products with the axes undo UserToWorld only while the axes are unit and at right
    // angles.
    return AcGePoint3d(v.dotProduct(x_), v.dotProduct(y_), v.dotProduct(z_));
}

AcGeVector3d DisplayFrame::WorldToUser(const AcGeVector3d& v) const {
    if (plain_)
        return v;
    return AcGeVector3d(v.dotProduct(x_), v.dotProduct(y_), v.dotProduct(z_));
}

// Vectors test turned_ rather than plain_ because the target only shifts points.
AcGeVector2d DisplayFrame::WorldToDisplay(const AcGeVector2d& v) const {
    if (!turned_)
        return v;
    // Turns by +twist: at 90 degrees, (1,0) becomes (0,1). DisplayToWorld turns by the opposite
    // angle.
    return AcGeVector2d(cos_ * v.x - sin_ * v.y, sin_ * v.x + cos_ * v.y);
}

AcGeVector2d DisplayFrame::DisplayToWorld(const AcGeVector2d& v) const {
    if (!turned_)
        return v;
    return AcGeVector2d(cos_ * v.x + sin_ * v.y, -sin_ * v.x + cos_ * v.y);
}

AcGePoint2d DisplayFrame::WorldToDisplay(const AcGePoint2d& p) const {
    if (plain_)
        return p;
    // The target is subtracted first so it becomes the display origin, then the offset is turned.
    const AcGeVector2d d = WorldToDisplay(AcGeVector2d(p.x - target_.x, p.y - target_.y));
    return AcGePoint2d(d.x, d.y);
}

AcGePoint2d DisplayFrame::DisplayToWorld(const AcGePoint2d& p) const {
    if (plain_)
        return p;
    const AcGeVector2d w = DisplayToWorld(AcGeVector2d(p.x, p.y));
    return AcGePoint2d(target_.x + w.x, target_.y + w.y);
}

// low, (high.x, low.y), high, (low.x, high.y) runs counter-clockwise in display space, and a
// rotation keeps that order in the world.
std::array<AcGePoint2d, 4> DisplayFrame::WorldCorners(const AcGePoint2d& low, const AcGePoint2d& high) const {
    return {DisplayToWorld(low), DisplayToWorld(AcGePoint2d(high.x, low.y)), DisplayToWorld(high),
            DisplayToWorld(AcGePoint2d(low.x, high.y))};
}

bool ShownArea::Meets(const Box2d& other) const {
    if (!box.Meets(other))
        return false;
    if (!turned)
        return true;
    // The box's own axes are settled by the boxes; the rectangle's two side directions are the
    // axes left that could part them.
    for (int side = 0; side < 2; ++side) {
        // Normal of the side from corner side to side+1. Sides 0 and 1 are adjacent, so the two
        // normals cover both directions of the rectangle.
        const AcGeVector2d axis(-(corners[side + 1].y - corners[side].y), corners[side + 1].x - corners[side].x);
        double low = 0, high = 0;
        for (int k = 0; k < 4; ++k) {
            const double along = axis.x * corners[k].x + axis.y * corners[k].y;
            low = k == 0 ? along : std::min(low, along);
            high = k == 0 ? along : std::max(high, along);
        }
        const double cx[2] = {other.minX, other.maxX}, cy[2] = {other.minY, other.maxY};
        double boxLow = 0, boxHigh = 0;
        for (int k = 0; k < 4; ++k) {
            const double along = axis.x * cx[k & 1] + axis.y * cy[k >> 1];
            boxLow = k == 0 ? along : std::min(boxLow, along);
            boxHigh = k == 0 ? along : std::max(boxHigh, along);
        }
        // A gap along either normal parts the two; touching still counts as meeting.
        if (boxHigh < low || boxLow > high)
            return false;
    }
    return true;
}

ShownArea ShownAreaOf(const DisplayFrame& frame, const ViewState& view) {
    ShownArea shown;
    const AcDbExtents window = view.Window();
    const AcGePoint2d low(window.minPoint().x, window.minPoint().y), high(window.maxPoint().x, window.maxPoint().y);
    // For a plain frame the window already is the world box; turned and corners keep their
    // defaults.
    if (frame.Plain()) {
        shown.box = {low.x, low.y, high.x, high.y};
        return shown;
    }
    shown.corners = frame.WorldCorners(low, high);
    shown.turned = frame.Turned();
    // The box starts at the first corner and grows to hold all four.
    shown.box = {shown.corners[0].x, shown.corners[0].y, shown.corners[0].x, shown.corners[0].y};
    for (const AcGePoint2d& p : shown.corners) {
        shown.box.minX = std::min(shown.box.minX, p.x);
        shown.box.minY = std::min(shown.box.minY, p.y);
        shown.box.maxX = std::max(shown.box.maxX, p.x);
        shown.box.maxY = std::max(shown.box.maxY, p.y);
    }
    return shown;
}

DisplayFrame FrameOf(AcDbDatabase* database) {
    // A null database is replaced by the host's working drawing.
    if (database == nullptr)
        database = acdbHostApplicationServices()->workingDatabase();
    return DisplayFrame(*database, ViewOf(database));
}

}  // namespace platform::cad
