/*
 * Reads the polylines of one run, with their vertices, bulges, closed flags and arc-inclusive
 * boxes, and answers which of them come near a point. Load fills them either from a whole-drawing
 * selection, when every member is plainly inside a world-plan view, or from a crossing window over
 * the view. It then builds a box tree over margin-widened boxes and an id table sorted for lookup.
 * Reread refreshes an outline in place, and one that outgrows its tree box moves to an overlay
 * that Near scans one by one. Load must run before Find, Near or Reread.
 */
#include "fusable_outlines.h"

#include <algorithm>
#include <cmath>

#include "cadastral/region_selection.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/view_window.h"
#include "geometry_host/curve_vertex_readers.h"
#include "geometry_host/polyline_closed_flag.h"
#include "platform/cad/ads_entity.h"
#include "sight_check.h"

namespace cadastral {
namespace {

// The tree's boxes are this much wider than the outlines, so that the small moves of a fusion
// seldom take an outline out of its box.
constexpr double kIndexMargin = 1.0;

}  // namespace

geometry::Extents BulgePolylineBox(const geometry::PointList& points, const geometry::DoubleList& bulges, bool closed) {
    geometry::Extents box = geometry::PointsExtents(points);
    const std::size_t n = points.size();
    // A closed polyline has one segment per point, with the last wrapping to the first; an open
    // one has one fewer. For example, 4 points give 4 or 3 segments, and no points give 0, so n is
    // never used as a modulus when empty.
    const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
    double widest = 0.0;
    for (std::size_t i = 0; i < segments && i < bulges.size(); ++i) {
        if (bulges[i] == 0.0)
            continue;
        const geometry::Point2d& a = points[i];
        const geometry::Point2d& b = points[(i + 1) % n];
        // The sagitta is bulge times half the chord; the arc stays within it of the chord's box
        // (the circle of a major arc is no wider than its sagitta either).
        const double sagitta = std::fabs(bulges[i]) * 0.5 * std::hypot(b.x - a.x, b.y - a.y);
        // A non-finite sagitta makes widest HUGE_VAL, and later max calls keep it there, so the
        // box becomes unbounded rather than too small.
        if (std::isfinite(sagitta))
            widest = std::max(widest, sagitta);
        else
            widest = HUGE_VAL;
    }
    // For example, bulge 1 (a half circle) on a chord of length 2 gives sagitta 1, which is
    // exactly the radius the arc bows out by.
    box.Expand(widest);
    return box;
}

void FusableOutlines::Read(FusableOutline& outline) const {
    ads_name name;
    outline.points.clear();
    outline.bulges.clear();
    // An outline counts as readable only if it could be named, its vertices were read and at least
    // one came back; otherwise its box stays default.
    outline.readable = drawingutil::NameOf(outline.id, name) &&
                       geometry::ReadEntityVerticesByName(name, outline.points, outline.bulges) &&
                       !outline.points.empty();
    outline.box =
        outline.readable ? BulgePolylineBox(outline.points, outline.bulges, outline.closed) : geometry::Extents{};
}

void FusableOutlines::Load(const resbuf* filter, const char* codePatterns, const drawingutil::SelectionSet* all) {
    outlines_.clear();
    indexed_.clear();
    overlay_.clear();
    // On failure TakeAllInSight leaves outlines_ empty, so the window starts from nothing.
    if (all == nullptr || !TakeAllInSight(*all))
        TakeWindow(filter, codePatterns);
    indexed_.reserve(outlines_.size());
    for (const FusableOutline& outline : outlines_) {
        geometry::Extents box = outline.box;
        box.Expand(kIndexMargin);
        indexed_.push_back(box);
    }
    // The tree answers with indices into indexed_, which are the same as positions in outlines_.
    tree_ = std::make_unique<geometry::BoxIndex>(indexed_);
    // Ids only name the outlines here: any consistent order finds them.
    byId_.clear();
    byId_.reserve(outlines_.size());
    for (std::size_t i = 0; i < outlines_.size(); ++i)
        byId_.emplace_back(outlines_[i].id, static_cast<int>(i));
    // Sorting the pairs by id lets Find use a binary search.
    std::sort(byId_.begin(), byId_.end());
    // One flag per outline, all clear; overlay_ was emptied above, so the two start out
    // consistent.
    outgrown_.assign(outlines_.size(), 0);
}

void FusableOutlines::Take(const ads_name entity, AcDbObjectId id) {
    FusableOutline outline;
    outline.id = id;
    outline.closed = geometry::IsPolylineClosed(entity);
    Read(outline);
    outlines_.push_back(std::move(outline));
}

// What a crossing window over the view's corners takes: all the view shows.
void FusableOutlines::TakeWindow(const resbuf* filter, const char* codePatterns) {
    drawingutil::SelectionSet found;
    AcGePoint3d low, high;
    // If no view window exists or the selection fails, the set is dropped before its length is
    // read.
    if (!GetViewWindow(low, high) || !SelectByMode(found.Fill(), "c", low, high, filter, codePatterns, false))
        found.Drop();
    const int count = found.Length();
    outlines_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (found.At(i, entity, id))
            Take(entity, id);
    }
}

bool FusableOutlines::TakeAllInSight(const drawingutil::SelectionSet& all) {
    // Only a view square to the world shows the box it gives.
    AcGePoint3d low, high;
    if (!drawingutil::PlanViewOfWorld() || !GetViewWindow(low, high))
        return false;
    const double margin =
        drawingutil::ClearMargin(std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)}));
    const int count = all.Length();
    outlines_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ads_name entity;
        AcDbObjectId id;
        // Any member that cannot be named or is out of sight ends the loop early, which leaves the
        // count short.
        if (!all.At(i, entity, id) || !InSight(id))
            break;
        Take(entity, id);
        // Drawn somewhere with room to spare inside the view, the crossing window takes it.
        const geometry::Extents& box = outlines_.back().box;
        // A box with no extent in either axis, such as a single point, is not accepted as clearly
        // inside.
        if (!outlines_.back().readable || !(box.max.x > box.min.x || box.max.y > box.min.y) ||
            !drawingutil::BoxClearlyInside(AcGePoint2d(box.min.x, box.min.y), AcGePoint2d(box.max.x, box.max.y),
                                           AcGePoint2d(low.x, low.y), AcGePoint2d(high.x, high.y), margin))
            break;
    }
    // All or nothing: a single missed member discards every outline taken.
    if (outlines_.size() == static_cast<std::size_t>(count))
        return true;
    outlines_.clear();
    return false;
}

int FusableOutlines::Find(AcDbObjectId id) const {
    // -1 sorts before every real position, so lower_bound lands on the entry for id if there is
    // one.
    const auto it = std::lower_bound(byId_.begin(), byId_.end(), std::make_pair(id, -1));
    return it != byId_.end() && it->first == id ? it->second : -1;
}

void FusableOutlines::Near(const geometry::Point2d& p, double half, std::vector<int>& positions) const {
    positions.clear();
    geometry::Extents square;
    square.Include(p);
    square.Expand(half);
    std::vector<std::uint32_t> hits;
    if (tree_)
        tree_->Query(square, hits);
    // Outgrown outlines are skipped because their tree box is stale; the overlay below finds them.
    // The hits are tested against the true box because the tree's boxes are wider by the margin.
    for (std::uint32_t hit : hits)
        if (!outgrown_[hit] && geometry::ExtentsTouch(outlines_[hit].box, square))
            positions.push_back(static_cast<int>(hit));
    for (int position : overlay_)
        if (geometry::ExtentsTouch(outlines_[static_cast<std::size_t>(position)].box, square))
            positions.push_back(position);
    // Overlay positions are appended after the tree hits, so sorting restores ascending order.
    std::sort(positions.begin(), positions.end());
}

void FusableOutlines::Reread(AcDbObjectId id) {
    const int position = Find(id);
    if (position < 0)
        return;
    const auto at = static_cast<std::size_t>(position);
    Read(outlines_[at]);
    const geometry::Extents& box = outlines_[at].box;
    const geometry::Extents& held = indexed_[at];
    // An empty box counts as inside, so an outline that became unreadable never joins the overlay.
    // For example, a held box of [-1, 11] and a new maximum of 11.5 makes it outgrown.
    const bool inside = box.IsEmpty() || (box.min.x >= held.min.x && box.min.y >= held.min.y &&
                                          box.max.x <= held.max.x && box.max.y <= held.max.y);
    // The flag keeps an outline from entering the overlay twice. Once there, it stays even if it
    // moves back inside.
    if (!inside && !outgrown_[at]) {
        outgrown_[at] = 1;
        overlay_.push_back(position);
    }
}

}  // namespace cadastral
