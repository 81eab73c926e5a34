// The areas of the table-driven export: the sides of parcels written once each, and the areas
// built from them or from the boundaries of any other area table.
#pragma once

#include <unordered_map>
#include <vector>

#include "drawingutil/progress_scope.h"
#include "gisexchange/table_export.h"

namespace gisexchange {

// The passes over the areas of a group, each stepping the meter of the pass; the segment lists tie
// the parcels' sides to their lines in the parcel file.
struct SegmentLines {
    std::vector<long> segments;
    std::vector<long> lines;
    std::unordered_map<long, long> lineOfSegment;
};
void ExportBoundarySegments(TableExporter& exporter, const AreaGroup& group, GisOutputFile* sides,
                            GisOutputFile* parcels, SegmentLines& segmentLines, drawingutil::ProgressScope& progress);
void ExportParcelAreas(TableExporter& exporter, const AreaGroup& group, GisOutputFile& parcels,
                       const SegmentLines& segmentLines, drawingutil::ProgressScope& progress);
void ExportAssembledAreas(TableExporter& exporter, const AreaGroup& group, GisOutputFile& output,
                          drawingutil::ProgressScope& progress);

}  // namespace gisexchange
