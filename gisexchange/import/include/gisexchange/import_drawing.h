// The entities the importers draw: symbol blocks, polylines, group members and annotation texts.
#pragma once

#include <string>
#include <vector>

#include "platform/cad/db_object_id.h"
#include "platform/cad/ge_types.h"

namespace gisexchange {

// A coded block reference of scale (scale, scale, 1); the null id when the block cannot be had.
AcDbObjectId InsertSymbolBlock(const AcGePoint3d& at, const char* block, const char* code, double scale,
                               double rotation, const char* layer, AcDbObjectId group);
// An open or closed lightweight polyline, linetype generation on.
AcDbObjectId CreateImportPolyline(const AcGePoint2dArray& points, double elevation, bool closed, const char* code,
                                  double width, const char* layer);
void AppendToGroup(AcDbObjectId group, AcDbObjectId entity);
// The pieces between separators, in order: "/12/34/" gives "", "12", "34", "".
std::vector<std::string> SplitText(const std::string& text, const std::string& separator);

// Texts of one annotation: pieces cut at "#=", each with an optional raised ("#+") or lowered
// ("#-") half-height tail.
std::vector<AcDbObjectId> PlaceAnnotationText(const std::string& text, const AcGePoint3d& at, double height,
                                              double width, double angle, const char* justification,
                                              const std::string& code, const std::string& layer);

}  // namespace gisexchange
