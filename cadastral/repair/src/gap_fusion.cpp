#include "cadastral/gap_fusion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "browser_client/browser_client.h"
#include "cadastral/entity_selection.h"
#include "cadastral/format_real.h"
#include "cadastral/region_selection.h"
#include "cadastral/settings.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/zoom.h"
#include "fusable_outlines.h"
#include "fusion_parts.h"
#include "geometry/bulge_polyline.h"
#include "geometry/cell_grid.h"
#include "geometry/gap_distances.h"
#include "geometry_host/curve_vertex_editing.h"
#include "geometry_host/curve_vertex_readers.h"
#include "geometry_host/polyline_closed_flag.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/ads_units.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"

namespace cadastral {
using namespace fusion_parts;

namespace {

using geometry::Point2d;

constexpr double kArcTolerance = 0.001;
// Half the side of the square searched around each visited vertex, in drawing units. Fixed: the
// merge commands never fuse more than 1 unit.
constexpr double kWindowHalfSide = 1.0;
constexpr double kVisitedFusion = 0.0001;

struct FusionRun {
    const resbuf* visitedFilter;
    const char* visitedCodes;
    const resbuf* fusedFilter;
    const char* fusedCodes;
    const char* title;
    bool visitedTakesPart;  // the visited vertex is a candidate itself
    FusionMode mode;
    double distance;
    AcDbObjectIdArray& modified;
    int reports = 0;
    std::optional<std::vector<AcDbObjectId>>* visitedIds = nullptr;  // given the polygons visited, when asked
    FusionOutcome* outcome = nullptr;                                // what the run did, when asked
    std::vector<std::pair<Point2d, Point2d>> refused = {};           // gaps said not fused: visited vertex, other end
};

// The ids of a selection's members in its order; none when a member cannot be named.
std::optional<std::vector<AcDbObjectId>> MemberIds(const Selection& selection) {
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < selection.Length(); ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!selection.At(i, entity, id))
            return std::nullopt;
        ids.push_back(id);
    }
    return ids;
}

// One line under the run's title at the candidate's place: "成功融合 ..." or "未能融合 ...".
void ReportGap(FusionRun& run, const char* format, const FusionCandidate& candidate, double gap) {
    const HostSettings& s = Settings();
    char text[256];
    std::snprintf(text, sizeof text, format, FormatDecimal(candidate.point.x, s.dj_coorddot).c_str(),
                  FormatDecimal(candidate.point.y, s.dj_coorddot).c_str(), FormatDecimal(gap, s.dj_distdot).c_str());
    ads_point point = {candidate.point.x, candidate.point.y, 0.0};
    ReportToBrowserPoint(run.title, text, point);
    ++run.reports;
}

// What a neighbour gives the vertex v: named among the changed polygons, a candidate, the gap
// reported with it when fused (none for a point on a side) and how far it lies from v.
struct NeighbourReach {
    bool named = false;
    bool gives = false;
    FusionCandidate candidate;
    double gap = 0.0;
    double distance = 0.0;
};

// A neighbour's candidate, reported once the merge has shown whether its gap closed.
struct Taken {
    std::size_t candidate;  // its position among the candidates
    double gap;
    double distance;
};

// The place of neighbour N (its vertices, bulges and closed flag) nearest to v that fuses with
// it, if any; false when N gives v nothing.
bool ReachNeighbour(const FusionRun& run, AcDbObjectId id, const geometry::PointList& points,
                    const geometry::DoubleList& bulges, bool closed, const Point2d& v, NeighbourReach& reach) {
    reach = NeighbourReach{};
    double gap = 0.0;
    Point2d nearest;
    if (!geometry::DistanceToBulgePolyline(points, bulges, closed, v, kArcTolerance, gap, nearest) ||
        !(gap < run.distance))
        return false;
    double t = 0.0;
    if (!geometry::PointParameterOnPolyline(points, bulges, nearest, closed, kArcTolerance, t))
        return false;
    const auto count = static_cast<long long>(points.size());
    long long s = static_cast<long long>(t);
    if (s < 0 || s >= count)
        return false;
    const long long s1 = s + 1 == count ? 0 : s + 1;
    const double d1 = std::sqrt(geometry::SquaredDistance2d(points[static_cast<std::size_t>(s)], v));
    const double d2 = std::sqrt(geometry::SquaredDistance2d(points[static_cast<std::size_t>(s1)], v));
    FusionCandidate candidate{id, 0.0, {}};
    const double outline = gap;
    if (d1 <= run.distance && d1 > kCoincident) {
        candidate = {id, static_cast<double>(s), points[static_cast<std::size_t>(s)]};
        gap = d1;
    } else if (d2 <= run.distance && d2 > kCoincident) {
        candidate = {id, static_cast<double>(s1), points[static_cast<std::size_t>(s1)]};
        gap = d2;
    } else if (run.mode == FusionMode::kOntoSides) {
        reach.named = true;
        reach.candidate.id = id;
        Point2d q;
        if (!geometry::PointAtPolylineParameter(points, bulges, t, closed, kArcTolerance, q))
            return true;
        candidate = {id, t, q};
        gap = 0.0;
    } else {
        return false;
    }
    reach.gives = true;
    reach.candidate = candidate;
    reach.gap = gap;
    reach.distance = gap > 0.0 ? gap : outline;
    return true;
}

void TakeNeighbour(FusionRun& run, const NeighbourReach& reach, std::vector<FusionCandidate>& candidates,
                   std::vector<Taken>& taken) {
    if (reach.named)
        run.modified.append(reach.candidate.id);
    if (!reach.gives)
        return;
    taken.push_back({candidates.size(), reach.gap, reach.distance});
    candidates.push_back(reach.candidate);
}

// Merges the candidates around the visited vertex v, then reports each neighbour's gap: fused,
// or not fused when the drawing refused the merge.
void MergeAndReport(FusionRun& run, const Point2d& v, const std::vector<FusionCandidate>& candidates,
                    const std::vector<Taken>& taken, std::vector<AcDbObjectId>& moved) {
    std::vector<Merged> merged;
    MergeAtCentroid(candidates, &moved, &merged, run.outcome != nullptr ? &run.outcome->changed : nullptr);
    const bool refused = std::find(merged.begin(), merged.end(), Merged::kRefused) != merged.end();
    for (const Taken& t : taken) {
        const FusionCandidate& candidate = candidates[t.candidate];
        if (!refused) {
            if (t.gap > kCoincident)
                ReportGap(run, "成功融合 X:%s Y:%s 处 %s 空隙", candidate, t.gap);
            continue;
        }
        // Nothing moved: the gap is said once, though its other end is visited too.
        const std::pair<Point2d, Point2d> ends{v, candidate.point};
        if (t.distance <= kCoincident ||
            std::find(run.refused.begin(), run.refused.end(), std::pair{ends.second, ends.first}) != run.refused.end())
            continue;
        run.refused.push_back(ends);
        ReportGap(run, "未能融合 X:%s Y:%s 处 %s 空隙", candidate, t.distance);
        if (run.outcome != nullptr)
            ++run.outcome->unfused;
    }
}

// The neighbours the host's crossing window around v selects, in its order. The outlines read for
// the run, when given, give the vertices of those they hold and are read again where the fusion
// moved them.
void VisitVertex(FusionRun& run, AcDbObjectId self, int index, const Point2d& v, FusableOutlines* outlines) {
    const AcGePoint3d low(v.x - kWindowHalfSide, v.y - kWindowHalfSide, 0.0);
    const AcGePoint3d high(v.x + kWindowHalfSide, v.y + kWindowHalfSide, 0.0);
    Selection window;
    if (!SelectByMode(window.Fill(), "c", low, high, run.fusedFilter, run.fusedCodes, false)) {
        window.Drop();
        return;
    }
    const int count = window.Length();
    if (count < (run.visitedTakesPart ? 2 : 1))
        return;
    std::vector<FusionCandidate> candidates;
    std::vector<Taken> taken;
    NeighbourReach reach;
    for (int i = 0; i < count; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!window.At(i, entity) || !drawingutil::IdOfName(entity, id))
            continue;
        if (id == self) {
            if (run.visitedTakesPart)
                candidates.push_back({id, static_cast<double>(index), v});
            continue;
        }
        const int held = outlines != nullptr ? outlines->Find(id) : -1;
        if (held >= 0) {
            const FusableOutline& outline = outlines->At(held);
            if (outline.readable && ReachNeighbour(run, id, outline.points, outline.bulges, outline.closed, v, reach))
                TakeNeighbour(run, reach, candidates, taken);
            continue;
        }
        geometry::PointList points;
        geometry::DoubleList bulges;
        if (!geometry::ReadEntityVerticesByName(entity, points, bulges) || points.empty())
            continue;
        if (ReachNeighbour(run, id, points, bulges, geometry::IsPolylineClosed(entity), v, reach))
            TakeNeighbour(run, reach, candidates, taken);
    }
    window.Free();
    std::vector<AcDbObjectId> moved;
    MergeAndReport(run, v, candidates, taken, moved);
    if (outlines != nullptr)
        for (AcDbObjectId id : moved)
            outlines->Reread(id);
}

// VisitVertex with the neighbours taken from the outlines read for the run, which are read again
// where the fusion moved them. Only an outline passing within the fusion distance of v gives a
// candidate, and such an outline lies well inside the host's window around v: the window takes
// it. With one such neighbour the answer is the window's; with more, the order of the reports and
// changes is the window's, and the host is asked for it.
void VisitVertexIndexed(FusionRun& run, FusableOutlines& outlines, int self, int index, const Point2d& v) {
    std::vector<int> near;
    outlines.Near(v, kWindowHalfSide, near);
    int reached = -1;
    bool selfNear = false;
    NeighbourReach reach;
    for (int position : near) {
        const FusableOutline& outline = outlines.At(position);
        selfNear = selfNear || position == self;
        if (position == self || !outline.readable)
            continue;
        NeighbourReach found;
        if (!ReachNeighbour(run, outline.id, outline.points, outline.bulges, outline.closed, v, found))
            continue;
        if (reached >= 0) {
            VisitVertex(run, outlines.At(self).id, index, v, &outlines);
            return;
        }
        reached = position;
        reach = found;
    }
    // The visited vertex and one neighbour meet at their midpoint whichever comes first.
    std::vector<FusionCandidate> candidates;
    std::vector<Taken> taken;
    if (run.visitedTakesPart && selfNear)
        candidates.push_back({outlines.At(self).id, static_cast<double>(index), v});
    if (reached >= 0)
        TakeNeighbour(run, reach, candidates, taken);
    std::vector<AcDbObjectId> moved;
    MergeAndReport(run, v, candidates, taken, moved);
    for (AcDbObjectId id : moved)
        outlines.Reread(id);
}

// Adds to `changed` the points of `before` that the polygon no longer has.
void NoteRemoved(const geometry::PointList& before, const ads_name entity, geometry::PointList& changed) {
    geometry::PointList after;
    if (!geometry::ReadEntityPointsByName(entity, after))
        return;
    auto less = [](const Point2d& a, const Point2d& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(after.begin(), after.end(), less);
    for (const Point2d& p : before)
        if (!std::binary_search(after.begin(), after.end(), p, less))
            changed.push_back(p);
}

void RunFusion(FusionRun& run, const char* visitedFilterText) {
    RereadDecimalSettings();
    Selection polygons;
    if (!SelectByFilter(polygons.Fill(), visitedFilterText, run.visitedCodes, false))
        polygons.Drop();
    if (run.visitedIds != nullptr)
        *run.visitedIds = MemberIds(polygons);
    if (!polygons.Held())
        return;
    const int count = polygons.Length();
    if (count == 0)
        return;
    ZoomExtents();
    ClearBrowserItem(run.title);
    drawingutil::ProgressScope progress("正在合并空隙...", count);
    // Each place is visited once, whichever polygon reaches it first.
    geometry::PointGrid visited(kVisitedFusion);
    // Within half the window the host's arcs and ours cannot disagree about what crosses it; a
    // wider fusion asks the host around every vertex, as does any fusion where the host reads the
    // windows in another UCS or a turned view.
    const bool indexed = run.distance <= 0.5 * kWindowHalfSide && drawingutil::PlanViewOfWorld();
    FusableOutlines outlines;
    // Where the polygons visited are the ones fused, their selection already names them all.
    const bool sameClass = run.visitedFilter == run.fusedFilter && run.visitedCodes == run.fusedCodes;
    if (indexed)
        outlines.Load(run.fusedFilter, run.fusedCodes, sameClass ? &polygons : nullptr);
    for (int i = 0; i < count; ++i) {
        progress.Step(i);
        ads_name entity;
        AcDbObjectId id;
        if (!polygons.At(i, entity) || !drawingutil::IdOfName(entity, id))
            continue;
        // A polygon no window would select (on a layer turned off, say) has its vertices visited
        // through the host, which counts what the window holds.
        const int self = indexed ? outlines.Find(id) : -1;
        // Where the clean-up takes vertices away, the caller is told their places: read before
        // unless the outlines hold them.
        const bool held = self >= 0 && outlines.At(self).readable;
        geometry::PointList before;
        if (run.outcome != nullptr && !held)
            geometry::ReadEntityPointsByName(entity, before);
        int close = 0;
        geometry::RemoveCloseVertices(entity, run.distance, &close);
        const int degenerate = geometry::RemoveDegenerateVertices(entity, 0.01, run.distance, false);
        if (run.outcome != nullptr && (close > 0 || degenerate > 0))
            NoteRemoved(held ? outlines.At(self).points : before, entity, run.outcome->changed);
        if (self >= 0)
            outlines.Reread(id);
        geometry::PointList points;
        if (!geometry::ReadEntityPointsByName(entity, points))
            continue;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (visited.TestAndAdd(points[j]))
                continue;
            if (self >= 0)
                VisitVertexIndexed(run, outlines, self, static_cast<int>(j), points[j]);
            else
                VisitVertex(run, id, static_cast<int>(j), points[j], indexed ? &outlines : nullptr);
        }
    }
    polygons.Free();
    progress.End();
    if (run.reports == 0)
        ReportToBrowserPair(run.title, "检查完毕");
    ShowBrowser();
}

}  // namespace

void FuseBoundaryPointGaps(const char* filterText, const char* codePatterns, AcDbObjectIdArray& modified,
                           FusionMode mode, double distance) {
    std::optional<std::vector<AcDbObjectId>> visited;
    FuseBoundaryPointGaps(filterText, codePatterns, modified, mode, distance, visited);
}

void FuseBoundaryPointGaps(const char* filterText, const char* codePatterns, AcDbObjectIdArray& modified,
                           FusionMode mode, double distance, std::optional<std::vector<AcDbObjectId>>& visited,
                           FusionOutcome* outcome) {
    visited.reset();
    if (outcome != nullptr)
        *outcome = FusionOutcome{};
    if (!UsableDistance(distance))
        return;
    drawingutil::Chain filter(BuildEntityFilter(filterText));
    if (!filter)
        return;
    FusionRun run{filter.get(), codePatterns, filter.get(), codePatterns, kBoundaryFusionTitle,
                  true,         mode,         distance,     modified};
    run.visitedIds = &visited;
    run.outcome = outcome;
    RunFusion(run, filterText);
}

void FusePatchDistrictGaps(const char* filterText1, const char* codePatterns1, const char* filterText2,
                           const char* codePatterns2, AcDbObjectIdArray& modified, FusionMode mode, double distance) {
    if (!UsableDistance(distance))
        return;
    drawingutil::Chain filter1(BuildEntityFilter(filterText1));
    drawingutil::Chain filter2(BuildEntityFilter(filterText2));
    if (!filter1 || !filter2)
        return;
    FusionRun run{filter1.get(), codePatterns1, filter2.get(), codePatterns2, kPatchDistrictFusionTitle,
                  false,         mode,          distance,      modified};
    RunFusion(run, filterText1);
}

}  // namespace cadastral
