// How a drawing's current view meets the coordinates given to the host: points a user or a
// program gives are in the drawing's user coordinate system (UCS); the screen shows the world
// from above, turned by the view's twist about its target (the display coordinate system). This
// host draws plan views only: a view direction other than straight down is kept and reported, but
// the drawing is still shown as from above.
#pragma once

#include <array>

#include "platform/cad/ge_types.h"
#include "spatial_index.h"

class AcDbDatabase;

namespace platform::cad {

struct ViewState;

class DisplayFrame {
public:
    DisplayFrame(const AcDbDatabase& database, const ViewState& view);

    // The world's UCS, no twist and the target at the origin: user, world and display
    // coordinates are one, and nothing needs mapping.
    bool Plain() const { return plain_; }
    // The display's axes are turned against the world's.
    bool Turned() const { return turned_; }

    AcGePoint3d UserToWorld(const AcGePoint3d& point) const;
    AcGeVector3d UserToWorld(const AcGeVector3d& vector) const;
    AcGePoint3d WorldToUser(const AcGePoint3d& point) const;
    AcGeVector3d WorldToUser(const AcGeVector3d& vector) const;
    // In the plane: the display's x and y of a world point, and back.
    AcGePoint2d WorldToDisplay(const AcGePoint2d& point) const;
    AcGePoint2d DisplayToWorld(const AcGePoint2d& point) const;
    AcGeVector2d WorldToDisplay(const AcGeVector2d& vector) const;
    AcGeVector2d DisplayToWorld(const AcGeVector2d& vector) const;
    // The corners in the world of the display's rectangle from low to high, counter-clockwise
    // from low.
    std::array<AcGePoint2d, 4> WorldCorners(const AcGePoint2d& low, const AcGePoint2d& high) const;

private:
    AcGePoint3d origin_;
    AcGeVector3d x_, y_, z_;
    AcGePoint2d target_;
    double cos_ = 1, sin_ = 0;  // of the twist
    bool plain_ = true;
    bool turned_ = false;
};

// The part of the world a view shows: the box around it and, when the view is turned, its
// rectangle.
struct ShownArea {
    Box2d box;
    bool turned = false;
    std::array<AcGePoint2d, 4> corners;  // counter-clockwise, for a turned view
    // Whether the box meets what is shown (for a turned view, the rectangle, not its box).
    bool Meets(const Box2d& other) const;
};
ShownArea ShownAreaOf(const DisplayFrame& frame, const ViewState& view);

// Whether the drawing's UCS is the world's: its origin and axes exactly the world's.
bool IsWorldUcs(const AcDbDatabase& database);

// The frame of the drawing's current view (the working drawing when null).
DisplayFrame FrameOf(AcDbDatabase* database = nullptr);

}  // namespace platform::cad
