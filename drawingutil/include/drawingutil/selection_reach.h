#pragma once
// What the host's graphical selections can take, for callers that keep an index of their own: the
// index may settle what the entities' boxes make clear (a box wholly inside the window, or wholly
// apart from it, by a margin); every other case goes to the host's selection.

#include "platform/cad/db_entity.h"
#include "platform/cad/ge_types.h"
#include "platform/cad/resbuf.h"

namespace drawingutil {

// The margin by which a box must stand inside or apart from a window for the answer to be clear:
// far above the rounding of the coordinates (`magnitude`, the largest of them) and the drawing
// tolerance.
double ClearMargin(double magnitude);

// Whether the box from low to high lies inside the window from windowLow to windowHigh, farther
// than the margin from each of its edges.
bool BoxClearlyInside(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& windowLow,
                      const AcGePoint2d& windowHigh, double margin);

// Whether part of the box from low to high lies farther than the margin beyond an edge of the
// window: what a window selection takes lies wholly inside it, so it cannot take such an entity.
bool BoxClearlyOutOf(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& windowLow,
                     const AcGePoint2d& windowHigh, double margin);

// Whether the two boxes stand farther apart than the margin on at least one axis.
bool BoxesClearlyApart(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& otherLow,
                       const AcGePoint2d& otherHigh, double margin);

// Whether the host's graphical selections read points as an index of a plug-in's own does: the UCS
// is the world's ("WORLDUCS" 1) and the view looks straight down on it without twist ("VIEWTWIST"
// 0, "VIEWDIR" 0,0,z). Otherwise a window given in the world's coordinates lies elsewhere for the
// host, or turned, and only the host can tell what it takes. An index reads this once, when it is
// made: neither changes while a command runs.
bool PlanViewOfWorld();

// acedSSGet for points kept, as the plug-ins keep them, in the world's coordinates. The host reads
// the points of its graphical selections ("W" and "C" two corners, "WP", "CP" and "F" a chain of
// points, any letter case) in the UCS, and a window's two corners span a rectangle of the screen:
// each point is handed over taken into the UCS, and where the screen is turned against the world
// (a twist, or a view not straight down) a window or crossing goes as the polygon ("WP", "CP") of
// the world's rectangle. In a plan view of the world's UCS, and for every other mode, the host is
// asked as given.
int SelectAtWorldPoints(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name selection);

// Whether a graphical selection may take the entity: visible on a layer that is on and thawed.
bool ShownToSelection(const AcDbEntity& entity);

// Whether the entity belongs to its drawing's current space, the only one a graphical selection
// looks in.
bool InCurrentSpace(const AcDbEntity& entity);

// Whether the straight side from a to b has a point in the axis-parallel box from low to high
// (the side clipped to the box, edges included).
bool SideMeetsBox(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& low, const AcGePoint2d& high);

}  // namespace drawingutil
