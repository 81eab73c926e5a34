#include "cadastral/outline_grid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cadastral/outline_boxes.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/selection_ids.h"
#include "drawingutil/selection_reach.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/selection.h"

namespace cadastral {
namespace {

using drawingutil::BoxClearlyInside;
using drawingutil::BoxesClearlyApart;
using drawingutil::Chain;
using drawingutil::Opened;
using drawingutil::SideMeetsBox;

// What an outline's sides tell of a window, read from the outline as it is now (the coder turns
// and converts outlines, which keeps every side where it was).
enum class Sides { Through, Apart, Unsure };

// Sides of the points against the window: one side through the window shrunk by the margin takes
// the outline, no side meeting the window grown by it leaves it; anything between, unsure.
class SideTest {
public:
    SideTest(const AcGePoint2d& low, const AcGePoint2d& high, double margin)
        : outerLow_(low.x - margin, low.y - margin),
          outerHigh_(high.x + margin, high.y + margin),
          innerLow_(low.x + margin, low.y + margin),
          innerHigh_(high.x - margin, high.y - margin),
          inner_(innerLow_.x <= innerHigh_.x && innerLow_.y <= innerHigh_.y) {}
    // False once the side goes through.
    bool Add(const AcGePoint2d& a, const AcGePoint2d& b) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            unsure_ = true;
        else if (inner_ && SideMeetsBox(a, b, innerLow_, innerHigh_))
            through_ = true;
        else if (SideMeetsBox(a, b, outerLow_, outerHigh_))
            unsure_ = true;
        return !through_;
    }
    Sides Told() const { return through_ ? Sides::Through : unsure_ ? Sides::Unsure : Sides::Apart; }

private:
    AcGePoint2d outerLow_, outerHigh_, innerLow_, innerHigh_;
    bool inner_;
    bool through_ = false, unsure_ = false;
};

bool FlatOnWorld(const AcGeVector3d& normal, double elevation) {
    return normal.x == 0 && normal.y == 0 && normal.z == 1 && elevation == 0;
}

// The straight sides of a closed outline lying flat in the world's plane against the window; an
// arc, a fitted or turned outline is unsure.
Sides SidesOf(AcDbObjectId id, const AcGePoint2d& low, const AcGePoint2d& high, double margin) {
    Opened<AcDbEntity> entity(id, AcDb::kForRead);
    SideTest test(low, high, margin);
    if (AcDbPolyline* lw = AsPolyline(entity.get())) {
        const unsigned int n = lw->numVerts();
        if (n < 2 || lw->hasBulges() || !FlatOnWorld(lw->normal(), lw->elevation()))
            return Sides::Unsure;
        AcGePoint2d first, previous, next;
        if (lw->getPointAt(0, first) != Acad::eOk)
            return Sides::Unsure;
        previous = first;
        for (unsigned int i = 1; i <= n; ++i) {
            if (i < n && lw->getPointAt(i, next) != Acad::eOk)
                return Sides::Unsure;
            if (!test.Add(previous, i < n ? next : first))
                break;
            previous = next;
        }
        return test.Told();
    }
    AcDb2dPolyline* poly = As2dPolyline(entity.get());
    if (poly == nullptr || poly->polyType() != AcDb::k2dSimplePoly || !FlatOnWorld(poly->normal(), poly->elevation()))
        return Sides::Unsure;
    std::unique_ptr<AcDbObjectIterator> it(poly->vertexIterator());
    bool any = false;
    AcGePoint2d first, previous;
    for (it->start(); !it->done(); it->step()) {
        Opened<AcDb2dVertex> vertex(it->objectId(), AcDb::kForRead);
        if (!vertex || vertex->vertexType() != AcDb::k2dVertex || vertex->bulge() != 0)
            return Sides::Unsure;
        const AcGePoint2d at(vertex->position().x, vertex->position().y);
        if (any && !test.Add(previous, at))
            return Sides::Through;
        if (!any)
            first = at;
        any = true;
        previous = at;
    }
    if (!any || first == previous)
        return Sides::Unsure;
    test.Add(previous, first);
    return test.Told();
}

}  // namespace

OutlineGrid::OutlineGrid(double cell) : grid_(cell, kMostOutlineCells), planView_(drawingutil::PlanViewOfWorld()) {
    // Named, not matched by a wildcard: the two names are the only ones of lightweight and old-style
    // polylines, and a name is compared much faster than matched.
    Chain filter(acutBuildList(RTDXF0, "LWPOLYLINE,POLYLINE", RTNONE));
    std::vector<AcDbObjectId> ids;
    if (!drawingutil::AppendSelectedIds("X", nullptr, nullptr, filter.get(), ids))
        return;
    outlines_.reserve(ids.size());
    grid_.Reserve(2 * ids.size());
    for (AcDbObjectId id : ids)
        Read(id);
    grid_.Seal();
}

void OutlineGrid::Read(AcDbObjectId id) {
    Opened<AcDbEntity> entity(id, AcDb::kForRead);
    // Only closed polylines of the current space that have a box can be outlines a crossing
    // selection gives.
    if (!entity || !drawingutil::InCurrentSpace(*entity.get()))
        return;
    AcDbPolyline* lw = AsPolyline(entity.get());
    AcDb2dPolyline* poly = lw == nullptr ? As2dPolyline(entity.get()) : nullptr;
    if ((lw == nullptr || !lw->isClosed()) && (poly == nullptr || !poly->isClosed()))
        return;
    Outline outline{id, {}, {}, drawingutil::ShownToSelection(*entity.get())};
    const OutlineBox box = OutlineBoxOf(*entity.get(), outline.low, outline.high);
    if (box == OutlineBox::None) {
        boxless_ = true;
        return;
    }
    // (A box over the whole plane does not widen the margin: the host judges every window near it.)
    if (box == OutlineBox::Measured)
        magnitude_ = std::max({magnitude_, PointMagnitude(outline.low), PointMagnitude(outline.high)});
    grid_.Add(ExtentsOf(outline.low, outline.high), static_cast<std::uint32_t>(outlines_.size()));
    outlines_.push_back(outline);
}

bool OutlineGrid::Crossing(const AcGePoint2d& low, const AcGePoint2d& high, const AcGePoint2d& viewLow,
                           const AcGePoint2d& viewHigh, AcDbObjectId passed,
                           std::vector<AcDbObjectId>& selected) const {
    selected.clear();
    if (!planView_)
        return false;
    const AcGePoint2d windowLow(std::min(low.x, high.x), std::min(low.y, high.y));
    const AcGePoint2d windowHigh(std::max(low.x, high.x), std::max(low.y, high.y));
    const double margin = drawingutil::ClearMargin(std::max({magnitude_, PointMagnitude(low), PointMagnitude(high)}));
    // The host sees only what lies in the view: the window must lie well inside it.
    if (!std::isfinite(margin) || !BoxClearlyInside(windowLow, windowHigh, viewLow, viewHigh, margin))
        return false;
    std::vector<std::uint32_t> near;
    const AcGePoint2d reachLow(windowLow.x - margin, windowLow.y - margin);
    const AcGePoint2d reachHigh(windowHigh.x + margin, windowHigh.y + margin);
    if (!grid_.Find(ExtentsOf(reachLow, reachHigh), near))
        return false;
    const Outline* taken = nullptr;
    for (std::uint32_t index : near) {
        const Outline& outline = outlines_[index];
        if (outline.id == passed || BoxesClearlyApart(outline.low, outline.high, windowLow, windowHigh, margin))
            continue;
        // A shown outline wholly within the window, or with a side through it, is taken; one
        // whose sides all keep clear of it is not. Any other near the window may or may not be,
        // which only the host can tell; and of two taken, the host gives the order.
        const Sides sides = BoxClearlyInside(outline.low, outline.high, windowLow, windowHigh, margin)
                                ? Sides::Through
                                : SidesOf(outline.id, windowLow, windowHigh, margin);
        if (sides == Sides::Apart)
            continue;
        if (sides == Sides::Unsure || taken != nullptr || !outline.shown)
            return false;
        taken = &outline;
    }
    if (taken != nullptr)
        selected.push_back(taken->id);
    return true;
}

bool OutlineGrid::Near(const AcGePoint2d& low, const AcGePoint2d& high, AcDbObjectId passed,
                       std::vector<AcDbObjectId>& near) const {
    near.clear();
    if (!planView_ || boxless_)
        return false;
    const AcGePoint2d windowLow(std::min(low.x, high.x), std::min(low.y, high.y));
    const AcGePoint2d windowHigh(std::max(low.x, high.x), std::max(low.y, high.y));
    const double margin = drawingutil::ClearMargin(std::max({magnitude_, PointMagnitude(low), PointMagnitude(high)}));
    if (!std::isfinite(margin))
        return false;
    std::vector<std::uint32_t> found;
    if (!grid_.Find(ExtentsOf(AcGePoint2d(windowLow.x - margin, windowLow.y - margin),
                              AcGePoint2d(windowHigh.x + margin, windowHigh.y + margin)),
                    found))
        return false;
    for (std::uint32_t index : found) {
        const Outline& outline = outlines_[index];
        if (outline.id != passed && !BoxesClearlyApart(outline.low, outline.high, windowLow, windowHigh, margin))
            near.push_back(outline.id);
    }
    return true;
}

}  // namespace cadastral
