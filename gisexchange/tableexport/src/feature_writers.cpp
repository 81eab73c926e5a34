/*
 * Writes drawing entities as features to an open GIS output file. Points come from block
 * references, or from the centre of any other entity's extents. Annotation points come from text
 * and from the HEIGHT attributes of one block code. Lines come from curves and from single bulged
 * segments. The point and text writers return -1 when the file handle is not positive or the
 * entity cannot be read, and otherwise the positive feature number from GisWritePoint. Point
 * parameters are laid into a PointParams byte block at fixed offsets, taken from the code's table
 * row when there is one and from fixed values otherwise.
 */
#include "gisexchange/feature_writers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "drawingutil/colors.h"
#include "drawingutil/curve_kinds.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/view_window.h"
#include "gisexchange/feature_records.h"
#include "gisexchange/region_builder.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"

#include "feature_params.h"

namespace gisexchange {
namespace {

using drawingutil::IdOf;
using drawingutil::Opened;
using platform::text::Format;

// 180 divided by pi; turns the host's radian angles into the degrees written at offset 14.
constexpr double kDegreesPerRadian = 57.29577951308232;

// An elevation point is kept together with its labels: the point and its annotations carry the
// number of one group.
void GroupElevationPoint(const ads_name entity, const std::string& type, const std::string& code) {
    AcDbObjectId group;
    if (type == "INSERT" && code == "202101")
        CreateEntityGroup(entity, group);
}

// Writes one text-like entity as an annotation point at the given position. Offset 2 gets the
// height, offset 6 the height times the width factor (e.g. 2.5 × 0.8 gives 2.0), and offset 14 the
// rotation in degrees. Returns the feature number, or -1 when the write gives a non-positive
// number.
LONG WriteAnnotation(GisOutputFile& output, const AcDbText* text, const AcGePoint3d& position) {
    PointParams b;
    b.PutFloat(2, static_cast<float>(text->height()));
    b.PutFloat(6, static_cast<float>(text->height() * text->widthFactor()));
    b.PutFloat(14, static_cast<float>(text->rotation() * kDegreesPerRadian));
    Opened<AcDbTextStyleTableRecord> style(text->textStyle(), AcDb::kForRead);
    const char* font = nullptr;
    // The style may fail to open or have no font file name; offset 18 is then left as PointParams
    // starts it.
    if (style && style->fileName(font) == Acad::eOk && font != nullptr)
        b.Put16(18, static_cast<std::uint16_t>(LookupPrefixValue(font)));
    int red = 0, green = 0, blue = 0;
    // A nonzero result is taken as success. The colour is then looked up by its "r,g,b" text, e.g.
    // "255,0,0", and otherwise offset 44 is left untouched.
    if (ColorIndexToRgb(text->colorIndex(), red, green, blue) != 0)
        b.Put32(44, static_cast<std::uint32_t>(LookupNamedValue(Format("%d,%d,%d", red, green, blue))));
    const std::string string = text->textStringConst();
    // The cap of 32767 keeps the length within the short passed below; the GBK helper does the
    // measuring.
    const std::size_t length = platform::text::GbkFitLength(string, 32767);
    const std::string kept = string.substr(0, length);
    const D_DOT at{position.x, position.y};
    const LONG number = GisWritePoint(output.handles.file, &at, kept.c_str(), static_cast<short>(length), b.bytes,
                                      GIS_POINT_GIVEN_PARAMS);
    return number > 0 ? number : -1;
}

}  // namespace

// A block reference gives its insertion point and rotation. Any other entity gives the centre of
// its extents with rotation 0 and z dropped, e.g. extents (0,0)-(4,2) give (2,1).
LONG ExportPointFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate&) {
    if (output.handles.file <= 0)
        return -1;
    const std::string type = EntityTypeName(entity);
    const std::string code = CodeOf(entity);
    AcGePoint3d at;
    double rotation = 0;
    if (type == "INSERT") {
        Opened<AcDbBlockReference> reference(entity, AcDb::kForRead);
        if (!reference)
            return -1;
        at = reference->position();
        rotation = reference->rotation();
    } else {
        AcGePoint3d low, high;
        if (!EntityExtents(entity, low, high, 0))
            return -1;
        at = AcGePoint3d((low.x + high.x) / 2, (low.y + high.y) / 2, 0);
    }
    // Grouping is done before the write, so it stays even when the write fails.
    GroupElevationPoint(entity, type, code);
    PointParams b;
    b.bytes[0] = 1;
    b.bytes[1] = 1;
    // A table row fills offsets 2, 6, 10, 44 and 52. Only the fixed values also set offset 22.
    if (const ExchangeRow* row = RowOf(code)) {
        b.Put32(2, static_cast<std::uint32_t>(row->i1));
        b.PutFloat(6, row->i4);
        b.PutFloat(10, row->i3);
        b.Put32(44, static_cast<std::uint32_t>(row->i6));
        b.Put16(52, static_cast<std::uint16_t>(row->i8));
    } else {
        b.Put32(2, 144);
        b.PutFloat(6, 1.0f);
        b.PutFloat(10, 1.0f);
        b.Put32(22, 6);
        b.Put32(44, 3);
        b.Put16(52, 58);
    }
    // Rotation is written after either branch, so it never comes from the row.
    b.PutFloat(14, static_cast<float>(rotation * kDegreesPerRadian));
    const D_DOT position{at.x, at.y};
    const LONG number = GisWritePoint(output.handles.file, &position, "", 0, b.bytes, GIS_POINT_GIVEN_PARAMS);
    return number > 0 ? number : -1;
}

// TEXT is written directly at its position. Otherwise only a block reference with code 202101 goes
// on, and every attribute whose upper-cased tag is HEIGHT is written. The result is the number of
// the last such write, or -1 when there is none.
LONG ExportTextFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate&) {
    if (output.handles.file <= 0)
        return -1;
    const std::string type = EntityTypeName(entity);
    if (type == "TEXT") {
        Opened<AcDbText> text(entity, AcDb::kForRead);
        return text ? WriteAnnotation(output, text.get(), text->position()) : -1;
    }
    const std::string code = CodeOf(entity);
    if (type != "INSERT" || code != "202101")
        return -1;
    GroupElevationPoint(entity, type, code);
    Opened<AcDbBlockReference> reference(entity, AcDb::kForRead);
    if (!reference)
        return -1;
    std::unique_ptr<AcDbObjectIterator> attributes(reference->attributeIterator());
    LONG last = -1;
    // Each HEIGHT attribute is written, and a later failed write replaces an earlier number with
    // -1.
    for (attributes->start(); !attributes->done(); attributes->step()) {
        Opened<AcDbAttribute> attribute(attributes->objectId(), AcDb::kForRead);
        if (!attribute)
            continue;
        char* tag = attribute->tag();
        const bool height = tag != nullptr && platform::text::GbkToUpper(tag) == "HEIGHT";
        // The tag buffer is released right after the comparison, whether or not it matched.
        std::free(tag);
        if (height)
            last = WriteAnnotation(output, attribute.get(), attribute->position());
    }
    return last;
}

// Points come from the arc approximation at the settings' arc step, or else from the plain vertex
// list. An empty result gives -1.
LONG ExportCurveFeature(GisOutputFile& output, const ads_name entity, const AttributeTemplate&) {
    if (output.handles.file <= 0)
        return -1;
    AcGePoint2dArray points;
    const bool approximated = ApproximateCurveArcs(entity, points, ExportSettings().arcStepDegrees);
    if (!approximated && !GetCurvePoints(entity, points, 0))
        return -1;
    if (points.isEmpty())
        return -1;
    // The arc approximation already ends a closed curve on its first point; a circle's points and
    // the plain vertex list do not.
    const int kind = GetCurveKind(entity, 1);
    // A closed kind gets its first point appended only when the plain list was used. A circle
    // always gets it.
    if ((kind >= kCurveClosedOffset && !approximated) || kind == kCurveCircle)
        points.append(points.first());
    const std::string code = CodeOf(entity);
    const ExchangeRow* row = RowOf(code);
    LineParams b = MakeLineParams(row, false);
    // For code 144301 with exactly two MIRET items, the xdata text is read. A leading '-' reverses
    // the direction, and the absolute value times 20 goes to offset 17, e.g. "-1.5" reverses and
    // writes 30.
    if (code == "144301" && CountXDataItems(entity, "MIRET") == 2) {
        std::string text;
        if (ReadEntityXData(IdOf(entity), "MIRET", text, 3, 1, true, false)) {
            if (!text.empty() && text[0] == '-')
                ReversePoint2dArray(points);
            b.PutFloat(17, static_cast<float>(std::fabs(std::atof(text.c_str())) * 20.0));
        }
    }
    // This reversal comes on top of the one above, so a '-' value with a reversing row keeps the
    // drawn order.
    if (row != nullptr && row->reverse == 1)
        ReversePoint2dArray(points);
    return WriteLine(output, points, b);
}

// The line runs start, then the arc points between, then end, with parameters from the row of code
// 303000.
LONG ExportSegmentFeature(GisOutputFile& output, const AcGePoint2d& start, const AcGePoint2d& end, double bulge) {
    AcGePoint2dArray points;
    points.append(start);
    AppendArcPoints(start, end, bulge, ExportSettings().arcStepDegrees, points);
    points.append(end);
    return WriteLine(output, points, MakeLineParams(RowOf("303000"), false));
}

}  // namespace gisexchange
