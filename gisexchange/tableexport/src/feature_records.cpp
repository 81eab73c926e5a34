/*
 * Fills the attribute records of written GIS features from their drawing entities.
 * WriteFeatureRecord fetches the feature's attribute structure and sets the code and group fields.
 * It then asks EvaluateFieldSource to fill each template field by its numeric source, and finally
 * adds rows to related tables, one for each item of their applications. The entity's listing, text
 * groups, extended data and parcel measures are cached in exporter.lookups by object id, so the
 * fields of one record read each only once. WriteFeatureRecord clears the first three of these at
 * its start, and PlanOf caches each template's parsed sources by the template's address.
 */
#include "gisexchange/feature_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawingutil/curve_measures.h"
#include "drawingutil/entity_positions.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/text_entities.h"
#include "gisexchange/area_members.h"
#include "gisexchange/exchange_table.h"
#include "gisexchange/parcel_measures.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_text.h"
#include "platform/gis/bas60.h"
#include "platform/text/fixed_text.h"
#include "platform/text/gbk.h"

namespace gisexchange {
namespace {

using drawingutil::IdOf;
using platform::text::FixedText;

// The first value of a DXF group of the entity's listing.
const resbuf* FindGroup(const resbuf* chain, int code) {
    for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == code)
            return rb;
    return nullptr;
}

// The entity's listing, made once for all the fields of one record that read it.
const resbuf* Listing(const ads_name entity, ExportLookups& lookups) {
    const AcDbObjectId id = IdOf(entity);
    // The listing is replaced only when the object id differs, so reading several groups of one
    // entity calls acdbEntGet once.
    if (!lookups.listing || lookups.listedEntity != id) {
        lookups.listing.reset(acdbEntGet(entity));
        lookups.listedEntity = id;
    }
    return lookups.listing.get();
}

// A TEXT's listing spells out every field of the text where a record reads one or two: its
// groups 40, 41, 50, 51 and 7 are taken from the text as the listing gives them (angles in
// radians, the style by name). Unknown for any other entity, or a text whose style cannot be
// opened: those are listed.
const ExportLookups::TextGroups& TextGroupsOf(const ads_name entity, ExportLookups& lookups) {
    const AcDbObjectId id = IdOf(entity);
    // A null id is never served from the cache, so it is opened again on every call.
    if (lookups.textEntity == id && !id.isNull())
        return lookups.textGroups;
    lookups.textEntity = id;
    ExportLookups::TextGroups& groups = lookups.textGroups;
    // The groups are cleared first, so a non-text, or a text without a readable style, is cached
    // as unknown and its fields fall back to the listing.
    groups = {};
    drawingutil::Opened<AcDbEntity> object(id, AcDb::kForRead);
    if (!object || object->isA() != AcDbText::desc())
        return groups;
    const auto* text = static_cast<const AcDbText*>(object.get());
    drawingutil::Opened<AcDbTextStyleTableRecord> style(text->textStyle(), AcDb::kForRead);
    const char* name = nullptr;
    if (!style || style->getName(name) != Acad::eOk || name == nullptr)
        return groups;
    groups.known = true;
    groups.height = text->height();
    groups.widthFactor = text->widthFactor();
    groups.rotation = text->rotation();
    groups.oblique = text->oblique();
    groups.style = name;
    return groups;
}

bool TextGroupReal(const ExportLookups::TextGroups& text, int code, double& value) {
    // Only the four real groups of a text are served here; any other code goes to the listing.
    switch (code) {
        case 40:
            value = text.height;
            return true;
        case 41:
            value = text.widthFactor;
            return true;
        case 50:
            value = text.rotation;
            return true;
        case 51:
            value = text.oblique;
            return true;
        default:
            return false;
    }
}

bool GroupReal(const ads_name entity, int code, double& value, ExportLookups& lookups) {
    const ExportLookups::TextGroups& text = TextGroupsOf(entity, lookups);
    if (text.known && TextGroupReal(text, code, value))
        return true;
    // Groups the text cache cannot answer, and every group of a non-text entity, are read from the
    // listing as reals.
    const resbuf* rb = FindGroup(Listing(entity, lookups), code);
    if (rb == nullptr)
        return false;
    value = rb->resval.rreal;
    return true;
}

bool GroupText(const ads_name entity, int code, std::string& value, ExportLookups& lookups) {
    const ExportLookups::TextGroups& text = TextGroupsOf(entity, lookups);
    if (text.known && code == 7) {
        value = text.style;
        return true;
    }
    const resbuf* rb = FindGroup(Listing(entity, lookups), code);
    // A missing group, or a group with no string, gives false and leaves value unchanged.
    if (rb == nullptr || rb->resval.rstring == nullptr)
        return false;
    value = rb->resval.rstring;
    return true;
}

// The entity's extended data, read once for all the fields and related rows of one record.
const XDataSnapshot& XDataOf(const ads_name entity, ExportLookups& lookups) {
    const AcDbObjectId id = IdOf(entity);
    // The snapshot is re-read only when nothing has been read yet or it belongs to another object.
    if (!lookups.xdata.read() || lookups.xdata.object() != id)
        lookups.xdata.Read(id);
    return lookups.xdata;
}

// Item `index` of the feature data, converted to the kind asked for.
bool CodeItem(const XDataSnapshot& xdata, int index, int kind, std::string& text) {
    return xdata.Item("MIRET", index, kind, true, text);
}

double CodeItemReal(const XDataSnapshot& xdata, int index) {
    std::string text;
    // Gives 0 for an item that cannot be read as a real, and also for text that atof cannot parse.
    return CodeItem(xdata, index, kXDataReal, text) ? std::atof(text.c_str()) : 0;
}

// The floors a feature counts: its second item taken whole, 1 when it has none.
double Floors(const XDataSnapshot& xdata) {
    // Example: a second item of 3.7 gives 3 floors, and an unreadable second item gives 0. A
    // feature with fewer than two MIRET items counts as 1 floor.
    if (xdata.Count("MIRET") < 2)
        return 1;
    return std::trunc(CodeItemReal(xdata, 1));
}

bool PointOf(const ads_name entity, AcGePoint3d& point) {
    // The block position is tried first, then the circle centre; anything else gives false.
    return GetBlockPosition(entity, point) || GetCircleCenter(entity, point);
}

bool MeasuredParcel(const ads_name entity, ParcelCheckContext& context) {
    AcGePoint2dArray points;
    // The ring points are measured into a local array and then dropped. Only the result and the
    // ratios in context are kept.
    return MeasureParcel(context, entity, points);
}

}  // namespace

std::string EntityTypeName(const ads_name entity) {
    drawingutil::Opened<AcDbEntity> object(entity, AcDb::kForRead);
    if (!object)
        return {};
    const char* name = object->isA() != nullptr ? object->isA()->dxfName() : nullptr;
    std::string type = name != nullptr ? name : "";
    // The object is closed before falling back to GetEntityTypeName.
    object.close();
    // An entity of a class the host keeps as raw data is listed.
    if (type.empty())
        GetEntityTypeName(entity, type);
    return type;
}

std::string CutToWidth(std::string_view text, int width) {
    // A negative width is taken as 0 and gives an empty string. Otherwise GbkFitLength decides how
    // many bytes of the text are kept.
    if (width < 0)
        width = 0;
    return std::string(text.substr(0, platform::text::GbkFitLength(text, static_cast<std::size_t>(width))));
}

void InsertInString(std::string& text, std::size_t position, std::string_view insert) {
    // A position past the end is ignored rather than throwing.
    if (position <= text.size())
        text.insert(position, insert);
}

void ReplaceInString(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again. Example: replacing a with aa in aba gives aabaa.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The low part of the group's handle serves as its number; handles that differ only above that
// part share a number.
long GroupNumber(AcDbObjectId group) { return static_cast<long>(group.handle().low()); }

bool EvaluateFieldSource(const GisOutputFile& output, const ads_name entity, const std::string& application, int source,
                         std::string& out, long featureId, TableExporter& exporter) {
    out.clear();
    // The data is read at the first field that asks for it.
    auto xdata = [&]() -> const XDataSnapshot& { return XDataOf(entity, exporter.lookups); };
    // The code is read only by the sources that need it: most fields never look at it.
    std::string code;
    auto readCode = [&] { xdata().Code(code); };
    double value = 0;
    AcGePoint3d point;
    const auto from = static_cast<FieldSource>(source);
    switch (from) {
        case FieldSource::kItemText:
        case FieldSource::kItemShort:
        case FieldSource::kItemLong:
        case FieldSource::kItemReal:
        case FieldSource::kItemKind5:
        case FieldSource::kItemKind6:
        case FieldSource::kItemKind7:
        case FieldSource::kItemKind8:
        case FieldSource::kItemKind9:
            return xdata().FirstOfKind(application, source, out);
        case FieldSource::kItemDate:
            if (!xdata().FirstOfKind(application, source, out))
                return false;
            // The dashes go in at 6 and then at 4, so the first insertion does not move the place
            // of the second. Example: 12345678 becomes 1234-56-78, and 12345 takes only the dash
            // at 4, giving 1234-5.
            InsertInString(out, 6, "-");
            InsertInString(out, 4, "-");
            return true;
        case FieldSource::kFeatureId:
            out = std::to_string(featureId);
            return true;
        case FieldSource::kElevation:
            // A block's position gives the elevation; other entities use CurveElevation, and the
            // source gives false when neither works.
            if (GetBlockPosition(entity, point))
                value = point.z;
            else if (!CurveElevation(entity, value))
                return false;
            out = FixedText(value, 2);
            return true;
        case FieldSource::kTextString:
            // Always true; the result of GetTextString is not checked.
            GetTextString(entity, out);
            return true;
        case FieldSource::kRotation:
            if (!GroupReal(entity, 50, value, exporter.lookups))
                return false;
            out = FixedText(value, 6);
            return true;
        case FieldSource::kTextStyle:
            return GroupText(entity, 7, out, exporter.lookups);
        case FieldSource::kTextHeight:
            if (!GroupReal(entity, 40, value, exporter.lookups))
                return false;
            out = FixedText(value, 1);
            return true;
        case FieldSource::kPointY:
        case FieldSource::kPointX:
            if (!PointOf(entity, point))
                return false;
            out = FixedText(from == FieldSource::kPointY ? point.y : point.x, 3);
            return true;
        case FieldSource::kArea:
            if (!GetCurveAreaOnce(entity, value))
                return false;
            out = FixedText(value, 3);
            return true;
        case FieldSource::kLength:
            if (!CurveLength(entity, value))
                return false;
            out = FixedText(value, 4);
            return true;
        case FieldSource::kTextWidth: {
            // Example: a height of 2.5 with a width factor of 0.8 gives 2. Without group 41 the
            // factor stays 1.
            double factor = 1;
            if (!GroupReal(entity, 40, value, exporter.lookups))
                return false;
            GroupReal(entity, 41, factor, exporter.lookups);
            out = FixedText(value * factor, 1);
            return true;
        }
        case FieldSource::kFloors:
            out = FixedText(Floors(xdata()), 0);
            return true;
        case FieldSource::kMapgisCode: {
            std::string mapgisCode, featureClass;
            readCode();
            // A VERTEX with no code is looked up under 303000, the code that side records are
            // written with.
            if (code.empty() && EntityTypeName(entity) == "VERTEX")
                code = "303000";
            // Gives true even when LookupIndexRecord finds nothing.
            LookupIndexRecord(code, mapgisCode, featureClass);
            out = mapgisCode;
            return true;
        }
        case FieldSource::kSecondCodeItem:
            return xdata().Item("miret", 1, kXDataString, true, out);
        case FieldSource::kLegendNumber:
        case FieldSource::kRemark:
        case FieldSource::kExchangeMapgisCode: {
            readCode();
            const int row = FindTableIndex(code.c_str());
            // A code with no exchange row gives false and leaves out empty.
            if (row < 0)
                return false;
            const ExchangeRow& r = ExchangeRows()[static_cast<std::size_t>(row)];
            const CString& text = from == FieldSource::kLegendNumber ? r.legendNumber
                                  : from == FieldSource::kRemark     ? r.remark
                                                                     : r.mapgisCode;
            out = static_cast<const char*>(text);
            return true;
        }
        case FieldSource::kParcelNumber: {
            readCode();
            const int items = xdata().Count("MIRET");
            std::string second, third;
            // Example: a parcel with district code D and second item N gives DN. Other codes need
            // at least three items, giving the second item followed by the third, and otherwise
            // give 0.
            if (code.rfind("30000", 0) == 0) {
                // A parcel's data is its code and its number: the number follows the district code.
                xdata().FirstOfKind("QHDM", 0, out);
                if (items >= 2 && CodeItem(xdata(), 1, kXDataString, second))
                    out += second;
                return true;
            }
            if (items < 3) {
                out = "0";
                return true;
            }
            CodeItem(xdata(), 1, kXDataString, second);
            CodeItem(xdata(), 2, kXDataLong, third);
            out = second + third;
            return true;
        }
        case FieldSource::kFourthCodeItem:
            return CodeItem(xdata(), 3, kXDataString, out);
        case FieldSource::kSegmentLength:
            out = FixedText(output.segmentLength, 3);
            return true;
        case FieldSource::kCoverageRatio:
        case FieldSource::kFloorAreaRatio: {
            // Both ratios come from one measure of the parcel.
            ExportLookups& lookups = exporter.lookups;
            const AcDbObjectId id = IdOf(entity);
            // The measure is cached by id, so the coverage and floor-area fields of one parcel
            // measure it only once; a null id is always measured again.
            if (lookups.measuredParcel != id || id.isNull()) {
                ParcelCheckContext context;
                // Houses are selected around for courtyards only where one may lie.
                context.mayHoldCourtyards = [&exporter](const AcGePoint2dArray& ring) {
                    return CodeMayLieWithin(exporter, "145000", ring);
                };
                lookups.measuredParcel = id;
                // A failed measure is cached as well, and both ratio fields then give false.
                lookups.measured = MeasuredParcel(entity, context);
                lookups.coverageRatio = context.coverageRatio;
                lookups.floorAreaRatio = context.floorAreaRatio;
            }
            if (!lookups.measured)
                return false;
            out = FixedText(from == FieldSource::kCoverageRatio ? lookups.coverageRatio : lookups.floorAreaRatio, 6);
            return true;
        }
        case FieldSource::kFloorArea:
            if (!GetCurveAreaOnce(entity, value))
                return false;
            // Example: an area of 120 over 3 floors gives 360.
            out = FixedText(value * Floors(xdata()), 6);
            return true;
        case FieldSource::kZero:
            out = "0";
            return true;
        case FieldSource::kFourHundred:
            out = "400";
            return true;
        case FieldSource::kWholeElevation:
            if (!CurveElevation(entity, value))
                return false;
            out = FixedText(value, 0);
            return true;
        case FieldSource::kArcSide: {
            const double pi = 3.14159265358979323846;
            out = "0";
            if (GroupReal(entity, 51, value, exporter.lookups))
                out = value > 0 && value < pi ? "2" : value > pi && value < 2 * pi ? "1" : "0";
            return true;
        }
        case FieldSource::kFlagF:
            out = "F";
            return true;
        case FieldSource::kLandUse: {
            ExportLookups& lookups = exporter.lookups;
            if (!lookups.landUseLoaded) {
                // The table is loaded once per exporter, and marked as loaded even if loading
                // fails.
                LoadItemTable("TBL_TDYT", lookups.landUseCodes, lookups.landUseValues);
                lookups.landUseLoaded = true;
            }
            std::string landClass;
            xdata().FirstOfKind("DLBM", 0, landClass);
            // Codes and values are paired by index up to the shorter list. An unmatched class
            // leaves out empty and still returns true.
            for (std::size_t i = 0; i < lookups.landUseCodes.size() && i < lookups.landUseValues.size(); ++i)
                if (landClass == static_cast<const char*>(lookups.landUseCodes[i])) {
                    out = static_cast<const char*>(lookups.landUseValues[i]);
                    break;
                }
            return true;
        }
        case FieldSource::kElevationOrDefault:
            // Without an elevation, the fixed value 12.5 is written.
            if (!CurveElevation(entity, value))
                value = 12.5;
            out = FixedText(value, 3);
            return true;
        default:
            // A source from 301 to 399 that ends in 3 and is not a named case is read as a real
            // item, like kItemReal.
            if (source > 300 && source < 400 && source % 10 == 3)
                return xdata().FirstOfKind(application, static_cast<int>(FieldSource::kItemReal), out);
            return false;
    }
}

namespace {

const ExportLookups::RecordPlan& PlanOf(const AttributeTemplate& tmpl, TableExporter& exporter) {
    // Plans are keyed by the template's address, so a template has to stay in place while the
    // exporter uses it.
    auto [found, made] = exporter.lookups.recordPlans.try_emplace(&tmpl);
    ExportLookups::RecordPlan& plan = found->second;
    if (!made)
        return plan;
    for (const AttributeTemplateEntry& field : tmpl.entries)
        plan.fields.push_back({std::atoi(field.source.c_str()), std::atoi(field.width.c_str())});
    const std::string prefix = tmpl.name + "_";
    const std::vector<AttributeTemplate>& templates = Config().templates;
    // A template counts as related when its name starts with this template's name followed by _
    // and it has entries. Its index is also the index of its output file, so only the first
    // outputs.size() templates are considered.
    for (std::size_t t = 0; t < templates.size() && t < exporter.outputs.size(); ++t) {
        const AttributeTemplate& related = templates[t];
        if (related.name.rfind(prefix, 0) != 0 || related.entries.empty())
            continue;
        std::string suffix = related.name.substr(prefix.size());
        // counted names the application whose item count sets the number of rows: the suffix, then
        // _, then the last entry's application.
        std::string counted = suffix + "_" + related.entries.back().application;
        plan.related.push_back({t, std::move(suffix), std::move(counted)});
    }
    return plan;
}

}  // namespace

void WriteFeatureRecord(GisOutputFile& output, const ads_name entity, const AttributeTemplate& tmpl, LONG featureNumber,
                        short kind, long featureId, TableExporter& exporter, const std::string& code,
                        long groupNumber) {
    const short file = output.handles.file;
    CATT_STRU* structure = nullptr;
    ATT_VALUES* values = nullptr;
    // Nothing is written without an open file, or when GisGetAttribute gives nothing.
    if (file <= 0 || GisGetAttribute(file, kind, featureNumber, &structure, &values) <= 0)
        return;
    // A listing or data kept from another record may be out of date.
    exporter.lookups.listing.reset();
    exporter.lookups.textEntity = AcDbObjectId();
    exporter.lookups.xdata.Clear();
    GisSetFieldText(structure, values, "实体编码", code.c_str());
    // A group number of 0 means the caller has none, so the entity's own group is looked up.
    if (groupNumber == 0) {
        AcDbObjectId group;
        if (FindEntityGroup(entity, group))
            groupNumber = GroupNumber(group);
    }
    if (groupNumber != 0)
        GisSetFieldText(structure, values, "编组编码", std::to_string(groupNumber).c_str());
    const ExportLookups::RecordPlan& plan = PlanOf(tmpl, exporter);
    std::string value;
    for (std::size_t f = 0; f < tmpl.entries.size(); ++f) {
        const AttributeTemplateEntry& field = tmpl.entries[f];
        const std::string& application = field.application;
        const std::string& sourceText = field.source;
        // Fields with no application or no source are left unset.
        if (application.empty() || sourceText.empty())
            continue;
        if (!EvaluateFieldSource(output, entity, application, plan.fields[f].source, value, featureId, exporter))
            continue;
        // Only sources whose text ends in 0 are cut to the field's width.
        if (sourceText.back() == '0')
            value = CutToWidth(value, plan.fields[f].width);
        GisSetFieldText(structure, values, field.name.c_str(), value.c_str());
    }
    // The main record is stored before the related rows, which read the same cached snapshot.
    GisPutAttribute(file, kind, featureNumber, structure, values);

    // Rows of the related tables ("<table>_<suffix>"), one per item of their applications.
    if (plan.related.empty())
        return;
    const std::vector<AttributeTemplate>& templates = Config().templates;
    const XDataSnapshot& xdata = XDataOf(entity, exporter.lookups);
    for (const ExportLookups::RelatedTable& relatedTable : plan.related) {
        const AttributeTemplate& related = templates[relatedTable.output];
        GisOutputFile& table = exporter.outputs[relatedTable.output];
        if (table.handles.file <= 0)
            continue;
        const std::string& suffix = relatedTable.suffix;
        // Example: if counted has 3 items, 3 rows are added, and row r reads item r of each
        // field's application.
        const int rows = xdata.Count(relatedTable.counted);
        for (int r = 0; r < rows; ++r) {
            CATT_STRU* rowStructure = nullptr;
            ATT_VALUES* rowValues = nullptr;
            // When a row cannot be made, this table gets no more rows, though other tables go on.
            if (GisNewTableRow(table.handles.file, GIS_KIND_TABLE, &rowStructure, &rowValues) <= 0)
                break;
            // rowNumber counts the rows of this table across every entity written to it and goes
            // into field 0; the template's fields take 1 onward.
            ++table.rowNumber;
            GisSetFieldNumber(rowStructure, rowValues, 0, table.rowNumber);
            for (std::size_t k = 1; k <= related.entries.size(); ++k) {
                const AttributeTemplateEntry& field = related.entries[k - 1];
                const std::string application = suffix + "_" + field.application;
                const std::string& sourceText = field.source;
                // The last character of the source picks what is written. 2 with source 12 writes
                // the feature id as a number. 0 with 900 joins QHDM and the second MIRET item. 4
                // reads kind 0 and adds dashes as for dates. 0 to 3 read that kind, and anything
                // else leaves the field unset.
                const char type = sourceText.empty() ? '0' : sourceText.back();
                std::string value;
                if (type == '2' && sourceText == "12") {
                    GisSetFieldNumber(rowStructure, rowValues, static_cast<short>(k), static_cast<double>(featureId));
                    continue;
                }
                if (type == '0' && sourceText == "900") {
                    xdata.FirstOfKind("QHDM", 0, value);
                    std::string second;
                    // Here the second item is added only when there are more than two MIRET items.
                    if (xdata.Count("MIRET") > 2 && CodeItem(xdata, 1, kXDataString, second))
                        value += second;
                } else {
                    const int kind = type == '4' ? 0 : type - '0';
                    // A missing item leaves that field unset in the row.
                    if (kind < 0 || kind > 3 || !xdata.Item(application, r, kind, true, value))
                        continue;
                    if (type == '4') {
                        InsertInString(value, 6, "-");
                        InsertInString(value, 4, "-");
                    }
                }
                GisSetFieldValue(rowStructure, rowValues, static_cast<short>(k), value.c_str());
            }
            GisAppendTableRow(table.handles.file, rowStructure, rowValues);
        }
    }
}

}  // namespace gisexchange
