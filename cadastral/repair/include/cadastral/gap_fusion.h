// Closing the gaps between neighbouring polygons of the drawing: every vertex of a class draws
// the nearby vertices and sides of its neighbours (and itself) to one common point; and
// boundary-point circles are put onto the vertices of parcel outlines, with the circles left off
// every vertex removed. The merge commands run these; each reports to the browser.
#pragma once

#include <optional>
#include <vector>

#include "geometry/point2d.h"
#include "platform/cad/ac_array.h"
#include "platform/cad/db_object_id.h"
#include "platform/cad/resbuf.h"

namespace cadastral {

inline constexpr const char* kBoundaryFusionTitle = "界址点间空隙融合";
inline constexpr const char* kPatchDistrictFusionTitle = "图斑行政区间空隙融合";

// One place taking part in a fusion: a vertex of the curve (whole parameter) or a point on the
// segment starting at the parameter's whole part (fraction), and where that place lies now.
struct FusionCandidate {
    AcDbObjectId id;
    double parameter = -1.0;
    geometry::Point2d point;
};

// What a fusion may move a vertex onto.
enum class FusionMode {
    kVerticesOnly = 1,  // the neighbours' vertices only
    kOntoSides = 2,     // also a neighbour's side, which then gains a vertex there
};

// Fuses the gaps of at most `distance` among the polygons of the filter text (and code patterns,
// "," separated; empty matches all). A neighbour whose side a vertex is fused onto has its id
// appended to `modified`. A distance that is no finite number above 0 does nothing.
void FuseBoundaryPointGaps(const char* filterText, const char* codePatterns, AcDbObjectIdArray& modified,
                           FusionMode mode, double distance);
// What a fusion did, for a caller that goes on from it.
struct FusionOutcome {
    // The gaps it said it could not fuse ("未能融合 ..."): the drawing refused to move a vertex.
    int unfused = 0;
    // Where the vertices it moved, or took away in its clean-up, lay before.
    geometry::PointList changed;
};

// The same, giving the polygons it visited in drawing order once it has selected them. A fusion
// moves and adds vertices but never adds or takes away a polygon: afterwards they are still
// those of the filter and code patterns. With an outcome, says what it did there too.
void FuseBoundaryPointGaps(const char* filterText, const char* codePatterns, AcDbObjectIdArray& modified,
                           FusionMode mode, double distance, std::optional<std::vector<AcDbObjectId>>& visited,
                           FusionOutcome* outcome = nullptr);

// As FuseBoundaryPointGaps, but the vertices of class 1 are visited and only the geometry of
// class 2 around them moves: class 1 keeps its vertices.
void FusePatchDistrictGaps(const char* filterText1, const char* codePatterns1, const char* filterText2,
                           const char* codePatterns2, AcDbObjectIdArray& modified, FusionMode mode, double distance);

// Moves every candidate to the candidates' mean point: a vertex is moved, a point on a side first
// becomes a vertex. False for an empty list.
bool MergeCandidatesAtCentroid(const std::vector<FusionCandidate>& candidates);

// Puts the nearest point feature within `distance` of each vertex of the line features onto that
// vertex, then erases the point features (and their labels) that are on no vertex, when any point
// was put on one; given the places a fusion changed (FusionOutcome::changed), only those within
// `distance` of one of them: a point goes only with its corner. The block references "302020" on
// "JZD" go first. False when there is no line feature or the distance is no finite number above 0
// (nothing is changed).
bool SnapPointsToLines(const char* pointFilterText, const char* pointCodePatterns, const char* lineFilterText,
                       const char* lineCodePatterns, double distance, const geometry::PointList* fused = nullptr);
// The same over line features already selected, in drawing order.
bool SnapPointsToLines(const char* pointFilterText, const char* pointCodePatterns,
                       const std::vector<AcDbObjectId>& lines, double distance,
                       const geometry::PointList* fused = nullptr);

// Erases the boundary-point circle and the label text ("<prefix><number>" from its data under
// "MIRET") found near it through the label filter and code patterns.
void DeleteBoundaryPointAndLabel(const ads_name circle, const resbuf* labelFilter, const char* labelCodePatterns);

}  // namespace cadastral
