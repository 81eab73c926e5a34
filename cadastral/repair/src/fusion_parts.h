// What the gap fusion and the snapping of points onto lines share: the tolerances and checks of
// their distances and the merge of candidates at their mean point.
#pragma once

#include <cmath>
#include <vector>

#include "cadastral/gap_fusion.h"
#include "drawingutil/selection_set.h"
#include "geometry/point2d.h"
#include "platform/cad/db_object_id.h"

namespace cadastral {
namespace fusion_parts {

// Gaps at most this long are no gaps: the places already coincide.
constexpr double kCoincident = 1e-10;

inline bool UsableDistance(double d) { return std::isfinite(d) && d > 0.0; }

// How a candidate came out of a merge: on the common point already (or a point on a side that
// could not become a vertex there), brought onto it, or refused by the drawing (a curve on a
// locked layer, say).
enum class Merged { kStayed, kMoved, kRefused };

// MergeCandidatesAtCentroid, naming each curve it changed (or tried to) in `moved`, saying how
// each candidate came out in `merged` and where those it moved lay in `changed`.
bool MergeAtCentroid(const std::vector<FusionCandidate>& candidates, std::vector<AcDbObjectId>* moved,
                     std::vector<Merged>* merged = nullptr, geometry::PointList* changed = nullptr);

using Selection = drawingutil::SelectionSet;

}  // namespace fusion_parts
}  // namespace cadastral
