// The closed polylines of the drawing's current space, read once for a run of the coder and kept
// by their boxes in a grid. The grid answers what a small crossing window takes only where the
// boxes, and the straight sides of the outlines near the window, make it plain: no outline takes
// it, or one only, lying wholly within it or with a side clearly through it; every other
// window goes to the host's crossing selection, as does every window unless the view, when the
// grid was read, was a plan view of the world's UCS without twist. The coder moves no outline
// while the grid lives (it converts lightweight outlines and turns their starts, which keeps every
// side where it was), so the boxes read stay true.
#pragma once

#include <vector>

#include "geometry/cell_grid.h"
#include "platform/cad/db_object_id.h"
#include "platform/cad/ge_types.h"

namespace cadastral {

class OutlineGrid {
public:
    // Reads every closed lightweight or 2D polyline of the current space, in cells of the side
    // given.
    explicit OutlineGrid(double cell);

    // The outlines other than `passed` that a crossing window from low to high selects, seen in
    // the view from viewLow to viewHigh. False when only the host's selection can tell: when an
    // outline comes near the window without lying clearly inside it or having a straight side
    // clearly through it or all of them clearly apart from it (an arc, a side close to an edge,
    // a hidden outline there), when more than one is taken (their order is the host's), or when
    // the window comes near the view's edges.
    bool Crossing(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& viewLow,
                  const AcGePoint2d& viewHigh, AcDbObjectId passed, std::vector<AcDbObjectId>& selected) const;

    // Every outline other than `passed` that a crossing window from low to high could select:
    // those whose boxes come near it. False when the grid cannot vouch for that: when the host
    // reads windows in another view, or a closed outline had no box to file.
    bool Near(const AcGePoint2d& low, const AcGePoint2d& high, AcDbObjectId passed,
              std::vector<AcDbObjectId>& near) const;

private:
    struct Outline {
        AcDbObjectId id;
        AcGePoint2d low, high;  // its extents
        bool shown;             // visible on a layer that is on and thawed
    };
    void Read(AcDbObjectId id);

    geometry::CellGrid grid_;  // outlines by their boxes
    double magnitude_ = 0;     // the largest coordinate read, which widens the margin
    bool planView_ = false;    // the host reads windows in the world's plan
    bool boxless_ = false;     // a closed outline had no box, and is in no cell
    std::vector<Outline> outlines_;
};

}  // namespace cadastral
