/*
 * Reads and writes one item of an entity's extended data under an application name. Each write
 * overload builds a single resbuf of its type and passes it through Write, which resolves the
 * entity name to an object id and hands the item to StoreEntityXDataItem. A long is narrowed to 32
 * bits and a float widened to double before they get there. ReadXDataItem walks the application's
 * chain to the n-th item after its head. AddZJLX tags selected texts whose code is longer than
 * five bytes.
 */
#include "cadastral/xdata_items.h"

#include "cadastral/attribute_data.h"
#include "cadastral/entity_selection.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_object.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"

namespace cadastral {
namespace {

// A name that does not resolve prints a message and fails before anything is stored. The append
// flag and n pass through unchanged.
bool Write(const ads_name entity, const char* application, const resbuf& value, bool append, int n) {
    AcDbObjectId id;
    if (!drawingutil::IdOfName(entity, id)) {
        acutPrintf("\n无增加扩展数据的实体!");
        return false;
    }
    return StoreEntityXDataItem(id, application, value, append, n, true);
}

bool WriteText(const ads_name entity, const char* application, const char* value, bool append, int n) {
    resbuf rb{};
    rb.restype = RTSTR;
    // A null value is written as an empty string.
    rb.resval.rstring = const_cast<char*>(value != nullptr ? value : "");
    return Write(entity, application, rb, append, n);
}

}  // namespace

bool ReadXDataItem(const ads_name entity, const char* application, XDataItemValue& value, int n) {
    AcDbObjectId id;
    if (!drawingutil::IdOfName(entity, id)) {
        acutPrintf("\n无增加扩展数据的实体!");
        return false;
    }
    drawingutil::Chain data;
    {
        drawingutil::Opened<AcDbObject> object(id, AcDb::kForRead);
        if (!object)
            return false;
        data.reset(object->xData(application));
    }
    if (!data)
        return false;
    // rbnext skips the head entry, so n counts items from zero after it. The walk stops on the
    // last item, so an n past the end reads the last one: with three items, n = 9 reads the third.
    const resbuf* item = data->rbnext;
    for (int i = 0; item != nullptr && item->rbnext != nullptr && i < n; ++i)
        item = item->rbnext;
    // This happens only when the chain holds the head alone; the result is true and value is left
    // untouched.
    if (item == nullptr)
        return true;
    // group always records the item's type, but only types 1000, 1040, 1070 and 1071 fill a field.
    // Any other type returns true with group set alone.
    value.group = item->restype;
    switch (item->restype) {
        case 1000:
            value.text = item->resval.rstring != nullptr ? item->resval.rstring : "";
            break;
        case 1040:
            value.real = item->resval.rreal;
            break;
        case 1070:
            value.integer = item->resval.rint;
            break;
        case 1071:
            value.integer = static_cast<std::int32_t>(item->resval.rlong);
            break;
        default:
            break;
    }
    return true;
}

bool WriteXDataItem(const ads_name entity, const char* application, std::int16_t value, bool append, int n) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    return Write(entity, application, rb, append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, std::int32_t value, bool append, int n) {
    resbuf rb{};
    rb.restype = RTLONG;
    rb.resval.rlong = value;
    return Write(entity, application, rb, append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, long value, bool append, int n) {
    return WriteXDataItem(entity, application, static_cast<std::int32_t>(value), append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, float value, bool append, int n) {
    return WriteXDataItem(entity, application, static_cast<double>(value), append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, double value, bool append, int n) {
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = value;
    return Write(entity, application, rb, append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, const char* value, bool append, int n) {
    return WriteText(entity, application, value, append, n);
}

bool WriteXDataItem(const ads_name entity, const char* application, const std::string& value, bool append, int n) {
    return WriteText(entity, application, value.c_str(), append, n);
}

bool RefuseXDataType() {
    acutPrintf("\n不识别的数据类型!");
    return false;
}

void AddZJLX() {
    ads_name texts;
    if (!SelectByFilter(texts, "text,", "", false))
        return;
    Adesk::Int32 length = 0;
    acedSSLength(texts, &length);
    std::string code;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name entity;
        if (acedSSName(texts, i, entity) != RTNORM)
            continue;
        GetEntityCode(entity, code);
        // Codes of five bytes or fewer are skipped. The code is stored as a string at index 0
        // under ZJLX.
        if (code.size() > 5)
            SetXData(entity, "ZJLX", 0, code.c_str());
    }
    acedSSFree(texts);
}

}  // namespace cadastral
