#include "cadastral/gap_fusion.h"

#include <cmath>
#include <vector>

#include "drawingutil/host_objects.h"
#include "fusion_parts.h"
#include "geometry/gap_distances.h"
#include "geometry_host/curve_vertex_editing.h"

namespace cadastral {
using namespace fusion_parts;

bool MergeCandidatesAtCentroid(const std::vector<FusionCandidate>& candidates) {
    return MergeAtCentroid(candidates, nullptr);
}

namespace {

// Whether the drawing lets the curve be changed at all.
bool Editable(AcDbObjectId id) {
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    return static_cast<bool>(curve);
}

}  // namespace

namespace fusion_parts {

using geometry::Point2d;

bool MergeAtCentroid(const std::vector<FusionCandidate>& candidates, std::vector<AcDbObjectId>* moved,
                     std::vector<Merged>* merged, geometry::PointList* changed) {
    if (merged != nullptr)
        merged->assign(candidates.size(), Merged::kStayed);
    if (candidates.empty())
        return false;
    Point2d m;
    for (const FusionCandidate& c : candidates) {
        m.x += c.point.x;
        m.y += c.point.y;
    }
    m.x /= static_cast<double>(candidates.size());
    m.y /= static_cast<double>(candidates.size());
    auto onVertex = [](const FusionCandidate& c) { return c.parameter - std::trunc(c.parameter) < 1e-7; };
    // Asked how each came out, the merge is all or nothing: where the drawing will not let one
    // curve change (on a locked layer, say), every candidate keeps its place and no gap is left
    // half closed.
    if (merged != nullptr) {
        bool refused = false;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const FusionCandidate& c = candidates[k];
            if ((!onVertex(c) || geometry::SquaredDistance2d(m, c.point) > 0.0) && !Editable(c.id)) {
                (*merged)[k] = Merged::kRefused;
                refused = true;
            }
        }
        if (refused)
            return true;
    }
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const FusionCandidate& c = candidates[k];
        Merged result = Merged::kStayed;
        if (onVertex(c)) {
            if (geometry::SquaredDistance2d(m, c.point) > 0.0) {
                const int whole = static_cast<int>(std::trunc(c.parameter));
                result = geometry::MoveCurveVertex(c.id, whole, m) ? Merged::kMoved : Merged::kRefused;
                if (moved != nullptr)
                    moved->push_back(c.id);
            }
        } else {
            // No vertex comes back for a point on an end of its segment: it stays.
            const int inserted = geometry::InsertVertexAtPointOnCurve(c.id, c.point);
            if (inserted >= 0)
                result = geometry::MoveCurveVertex(c.id, inserted, m) ? Merged::kMoved : Merged::kRefused;
            if (moved != nullptr)
                moved->push_back(c.id);
        }
        if (result == Merged::kMoved && changed != nullptr)
            changed->push_back(c.point);
        if (merged != nullptr)
            (*merged)[k] = result;
    }
    return true;
}

}  // namespace fusion_parts

}  // namespace cadastral
