/*
 * Converts points between the world, user, entity and display coordinate systems for the ADS trans
 * calls. Entity axes come from a normal by the arbitrary-axis rule in EcsAxes, user axes from the
 * working database's UCS, and display axes from the current view's frame. acedTrans names each
 * system with a resbuf, maps the source to world and then world to the target, so every pair of
 * systems takes the same two steps. The disp flag marks a displacement: axes are applied but
 * origins are not.
 */
#include "platform/cad/ads_transform.h"

#include <cmath>

#include "display_frame.h"
#include "platform/cad/db_database.h"
#include "platform/cad/view_state.h"

namespace {
// The arbitrary-axis rule: the x axis of an entity's system lies in the world XY plane unless the
// normal is close to the world z axis.
bool EcsAxes(const ads_point normal, AcGeVector3d& ax, AcGeVector3d& ay, AcGeVector3d& az) {
    az = AcGeVector3d(normal[0], normal[1], normal[2]);
    // A zero or non-finite normal gives no axes, and every caller turns that into RTERROR.
    if (az.isZeroLength() || !std::isfinite(az.length()))
        return false;
    az.normalize();
    // The 1/64 threshold stops the cross product from vanishing: for a normal such as (0.001, 0,
    // 1), world Z × normal would be nearly zero, so world Y × normal is used instead.
    if (std::abs(az.x) < 1.0 / 64 && std::abs(az.y) < 1.0 / 64)
        ax = AcGeVector3d(0, 1, 0).crossProduct(az);
    else
        ax = AcGeVector3d(0, 0, 1).crossProduct(az);
    ax.normalize();
    // az and ax are unit length and perpendicular, so ay is also unit length and the three form a
    // right-handed frame.
    ay = az.crossProduct(ax);
    return true;
}

void Set(ads_point q, const AcGeVector3d& v) {
    q[0] = v.x;
    q[1] = v.y;
    q[2] = v.z;
}
}  // namespace

int acdbEcs2Wcs(const ads_point p, ads_point q, const ads_point normal, bool /*disp*/) {
    AcGeVector3d ax, ay, az;
    if (!EcsAxes(normal, ax, ay, az))
        return RTERROR;
    // Entity coordinates have no origin, so disp makes no difference here or in the reverse
    // conversion.
    Set(q, ax * p[0] + ay * p[1] + az * p[2]);
    return RTNORM;
}

int acdbWcs2Ecs(const ads_point p, ads_point q, const ads_point normal, bool /*disp*/) {
    AcGeVector3d ax, ay, az;
    if (!EcsAxes(normal, ax, ay, az))
        return RTERROR;
    AcGeVector3d v(p[0], p[1], p[2]);
    // The axes are orthonormal, so these dot products undo the sum formed in acdbEcs2Wcs.
    Set(q, AcGeVector3d(v.dotProduct(ax), v.dotProduct(ay), v.dotProduct(az)));
    return RTNORM;
}

int acdbUcs2Wcs(const ads_point p, ads_point q, bool disp) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // z is derived as x × y; the dot products in acdbWcs2Ucs undo this mapping only when the
    // stored x and y are unit length and perpendicular.
    AcGeVector3d x = db->ucsXDir(), y = db->ucsYDir(), z = x.crossProduct(y);
    AcGeVector3d v = x * p[0] + y * p[1] + z * p[2];
    // A point gets the UCS origin added and a displacement does not. Example: origin (10,0,0),
    // unit axes, point (1,2,0) gives (11,2,0).
    if (!disp)
        v = v + (db->ucsOrigin() - AcGePoint3d::kOrigin);
    Set(q, v);
    return RTNORM;
}

int acdbWcs2Ucs(const ads_point p, ads_point q, bool disp) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcGeVector3d x = db->ucsXDir(), y = db->ucsYDir(), z = x.crossProduct(y);
    AcGeVector3d v(p[0], p[1], p[2]);
    // The origin is removed before projecting, the reverse of the order in acdbUcs2Wcs.
    if (!disp)
        v = v - (db->ucsOrigin() - AcGePoint3d::kOrigin);
    Set(q, AcGeVector3d(v.dotProduct(x), v.dotProduct(y), v.dotProduct(z)));
    return RTNORM;
}

int acdbEcs2Ucs(const ads_point p, ads_point q, const ads_point normal, bool disp) {
    ads_point w;
    if (acdbEcs2Wcs(p, w, normal, disp) != RTNORM)
        return RTERROR;
    return acdbWcs2Ucs(w, q, disp);
}

int acdbUcs2Ecs(const ads_point p, ads_point q, const ads_point normal, bool disp) {
    ads_point w;
    // acdbUcs2Wcs always returns RTNORM, so its result needs no check.
    acdbUcs2Wcs(p, w, disp);
    return acdbWcs2Ecs(w, q, normal, disp);
}

namespace {

enum class Frame { World, User, Display, PaperDisplay, Entity, Unknown };

// An RT3DPOINT item is taken as an entity normal; an RTSHORT of 0 to 3 names the world, user,
// display or paper display system.
Frame FrameNamed(const resbuf* rb) {
    if (rb == nullptr)
        return Frame::Unknown;
    if (rb->restype == RT3DPOINT)
        return Frame::Entity;
    if (rb->restype != RTSHORT)
        return Frame::Unknown;
    switch (rb->resval.rint) {
        case 0:
            return Frame::World;
        case 1:
            return Frame::User;
        case 2:
            return Frame::Display;
        case 3:
            return Frame::PaperDisplay;
        default:
            return Frame::Unknown;
    }
}

// The display system of the current view: the world from above turned by the view's twist about
// the target, its z the height above the target.
AcGeVector3d WorldToDisplay(const AcGeVector3d& v, bool disp) {
    platform::cad::ViewState& view = platform::cad::ViewOf();
    const platform::cad::DisplayFrame frame = platform::cad::FrameOf();
    if (disp) {
        const AcGeVector2d d = frame.WorldToDisplay(AcGeVector2d(v.x, v.y));
        return AcGeVector3d(d.x, d.y, v.z);
    }
    const AcGePoint2d d = frame.WorldToDisplay(AcGePoint2d(v.x, v.y));
    // Display z is height above the target: a point at z 5 with target z 2 gets z 3, while a
    // displacement keeps its z.
    return AcGeVector3d(d.x, d.y, v.z - view.target.z);
}

AcGeVector3d DisplayToWorld(const AcGeVector3d& v, bool disp) {
    platform::cad::ViewState& view = platform::cad::ViewOf();
    const platform::cad::DisplayFrame frame = platform::cad::FrameOf();
    if (disp) {
        const AcGeVector2d w = frame.DisplayToWorld(AcGeVector2d(v.x, v.y));
        return AcGeVector3d(w.x, w.y, v.z);
    }
    const AcGePoint2d w = frame.DisplayToWorld(AcGePoint2d(v.x, v.y));
    return AcGeVector3d(w.x, w.y, v.z + view.target.z);
}

}  // namespace

int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    if (pt == nullptr || result == nullptr)
        return RTERROR;
    const Frame source = FrameNamed(from), target = FrameNamed(to);
    if (source == Frame::Unknown || target == Frame::Unknown)
        return RTERROR;
    // The paper-space display system goes only with the display system; without viewports of
    // paper space the two are one here.
    if (source == Frame::PaperDisplay || target == Frame::PaperDisplay) {
        const Frame other = source == Frame::PaperDisplay ? target : source;
        if (other != Frame::Display && other != Frame::PaperDisplay)
            return RTERROR;
        for (int i = 0; i < 3; ++i)
            result[i] = pt[i];
        return RTNORM;
    }
    const bool shift = disp != 0;
    // Starting from pt lets a World source pass through the switch unchanged.
    ads_point world = {pt[0], pt[1], pt[2]};
    switch (source) {
        case Frame::User:
            if (acdbUcs2Wcs(pt, world, shift) != RTNORM)
                return RTERROR;
            break;
        case Frame::Display: {
            const AcGeVector3d w = DisplayToWorld(AcGeVector3d(pt[0], pt[1], pt[2]), shift);
            Set(world, w);
            break;
        }
        case Frame::Entity:
            // For an entity source, from->resval.rpoint is the normal, read only in this case.
            if (acdbEcs2Wcs(pt, world, from->resval.rpoint, shift) != RTNORM)
                return RTERROR;
            break;
        default:
            break;
    }
    // Starting from world lets a World target copy it unchanged.
    ads_point out = {world[0], world[1], world[2]};
    switch (target) {
        case Frame::User:
            if (acdbWcs2Ucs(world, out, shift) != RTNORM)
                return RTERROR;
            break;
        case Frame::Display:
            Set(out, WorldToDisplay(AcGeVector3d(world[0], world[1], world[2]), shift));
            break;
        case Frame::Entity:
            if (acdbWcs2Ecs(world, out, to->resval.rpoint, shift) != RTNORM)
                return RTERROR;
            break;
        default:
            break;
    }
    for (int i = 0; i < 3; ++i)
        result[i] = out[i];
    return RTNORM;
}
