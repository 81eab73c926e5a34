/*
 * Reads what the relation tables need to know about single drawing entities: attribute texts kept
 * in extended data, an entity's class and layer, a text's feature code, whether a code's record is
 * of class FW, and a parcel's outline points. The readers that open an entity themselves close it
 * before returning, so callers hold nothing open between calls. The overload that takes an
 * AcDbObject reads an object the caller already holds open. A failed open or read comes back as
 * false, an empty text or zero rather than as an error.
 */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadastral/attribute_data.h"
#include "cadastral/config_tables.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/xdata_items.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace relation_parts {

// Returns an empty string whenever the read fails, so callers see a missing attribute and an empty
// one alike.
std::string Attribute(AcDbObjectId id, const char* application) {
    std::string text;
    if (!ReadEntityXData(id, application, text, kXDataString, 0, true, false))
        text.clear();
    return text;
}

// Attribute of an object the caller holds open.
std::string Attribute(const AcDbObject& object, const char* application) {
    // The chain's first item names the application, so the value comes from the item after it,
    // with "%.3f" passed as its number format. The chain is released once the text has been copied
    // out.
    resbuf* chain = object.xData(application);
    const std::string text =
        chain != nullptr && chain->rbnext != nullptr ? drawingutil::ItemText(chain->rbnext, "%.3f") : "";
    acutRelRb(chain);
    return text;
}

// The index picks which long item of the application's data is read, and a failed read gives 0.
// The text is parsed as base 10 and cast through std::int32_t, so unparsable text also gives 0.
long LongAttribute(AcDbObjectId id, const char* application, int index) {
    std::string text;
    if (!ReadEntityXData(id, application, text, kXDataLong, index, true, false))
        return 0;
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Kinds of entity by their class: cheaper than reading the whole definition list for its type.
bool IsText(AcDbObjectId id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool text = entity->isKindOf(AcDbText::desc());
    entity->close();
    return text;
}

// A polyline of either kind on the layer.
bool IsPolylineOn(AcDbObjectId id, const char* layer) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    // Both AcDbPolyline and AcDb2dPolyline count. The layer name is compared without case under
    // GBK text.
    const bool wanted = (entity->isKindOf(AcDbPolyline::desc()) || entity->isKindOf(AcDb2dPolyline::desc())) &&
                        platform::text::GbkEqualNoCase(LayerNameOf(entity), layer);
    entity->close();
    return wanted;
}

// Whether the entity is a text, and then its feature code (empty without one), read in one opening.
bool ReadTextCode(AcDbObjectId id, std::string& code) {
    code.clear();
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool text = entity->isKindOf(AcDbText::desc());
    if (text) {
        resbuf* chain = entity->xData(kFeatureCodeApp);
        // The code is the first string item (restype 1000) after the application-name item. A null
        // string leaves the code empty but still ends the search.
        for (const resbuf* item = chain != nullptr ? chain->rbnext : nullptr; item != nullptr; item = item->rbnext)
            if (item->restype == 1000) {
                if (item->resval.rstring != nullptr)
                    code = item->resval.rstring;
                break;
            }
        acutRelRb(chain);
    }
    entity->close();
    // True for any text, with or without a code, so a caller can tell a text without a code from
    // something that is not a text.
    return text;
}

bool IsHouseCode(const std::string& code) {
    std::string featureClass;
    // A code is a house only when its record is found and its class is FW, compared without case.
    // An unknown code gives false.
    return FindCodeRecord(code, featureClass) && platform::text::GbkEqualNoCase(featureClass, "FW");
}

// The parcel's outline, for selecting what lies in it.
bool Outline(AcDbObjectId parcel, AcGePoint2dArray& points) {
    ads_name name;
    // Fewer than three points cannot enclose an area, so such an outline is refused, as are a
    // failed name lookup and a failed point read.
    return drawingutil::NameOf(parcel, name) && GetCurvePoints(name, points, 0) && points.length() >= 3;
}

}  // namespace relation_parts

}  // namespace cadastral
