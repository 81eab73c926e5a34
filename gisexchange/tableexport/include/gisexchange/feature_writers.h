// The geometry of single features of the table-driven export: points, annotations, lines and
// the sides of parcels.
#pragma once

#include "gisexchange/table_export.h"
#include "platform/cad/ac_array.h"

namespace gisexchange {

// Each gives the new object's number, -1 when nothing was written.
LONG ExportPointFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate& tmpl);
LONG ExportTextFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate& tmpl);
LONG ExportCurveFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate& tmpl);
// A parcel side from start to end; one that is an arc (the bulge of its start) follows it with the
// points a curve's arcs are written with.
LONG ExportSegmentFeature(GisOutputFile& output, const AcGePoint2d& start, const AcGePoint2d& end, double bulge = 0);

}  // namespace gisexchange
