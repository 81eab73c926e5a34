// The gap checks: vertices of parcels, map patches or houses that come close to a neighbour's
// vertex or outline without meeting it, and vertices on a neighbour's side where the neighbour
// has no vertex. Near misses are marked by a circle on the layer "error"; every finding goes to
// the browser.
#pragma once

namespace cadastral {

inline constexpr const char* kGapMarkerLayer = "error";
inline constexpr double kGapMarkerRadius = 0.3;

// What the findings call a vertex: "界址点" for boundary points, "拐点" for the corners of patches
// and houses. The numbers are those CheckKongXi offers for the classes.
enum class GapVertexKind { kBoundaryPoint = 0, kPatchCorner = 1, kHouseCorner = 2 };

// The features of the filter text whose code matches `code`, against each other with the
// tolerance (metres), their vertices named as `kind` says. The browser item is
// "<caption>间缝隙检查". A tolerance that is no finite number above 0 does nothing.
void CheckGaps(const char* filterText, const char* code, const char* caption, double tolerance, GapVertexKind kind);

// Parcels and map patches, after asking for the tolerance (Enter keeps min_dist).
void CheckZDKongXi();
void CheckTBKongXi();
// The class by a number first (0 parcels, 1 patches, 2 houses), then the tolerance.
void CheckKongXi();

}  // namespace cadastral
