/*
 * Writes the attribute fields of one imported object onto its entity as extended data. For each
 * field, LookupAttributeSource on the view gives an application and a source kind, and the kind
 * decides what is written: a plain item, a normalised date, a floors value, a fourth code item, or
 * a parcel number split into parts. Values under the feature code's application go through
 * AddCodeItem so that the code itself is never replaced. A feature id field makes the object
 * keyed, and the rows of the group tables named in groupNames are then written for that key.
 */
#include "gisexchange/import_attributes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "gisexchange/date_text.h"
#include "gisexchange/field_sources.h"
#include "platform/text/gbk.h"

#include "import_values.h"

namespace gisexchange {
namespace {

// The first n characters, or the last n, of a GBK text; a shorter text is the whole text.
std::string FirstChars(const std::string& text, std::size_t n) {
    // Each step moves by at least one byte, so a byte that GbkCharLength reports with length 0
    // cannot stall the loop. Example: "ab中" with n = 2 gives "ab", and with n = 3 the whole text.
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < text.size(); ++k)
        at += std::max<std::size_t>(1, platform::text::GbkCharLength(text, at));
    return text.substr(0, std::min(at, text.size()));
}
std::string LastChars(const std::string& text, std::size_t n) {
    const std::size_t count = platform::text::GbkCharCount(text);
    if (count <= n)
        return text;
    // The text minus its first count − n characters. Example: 15 characters with n = 13 drops the
    // first 2.
    return text.substr(FirstChars(text, count - n).size());
}

// Example: "00123" gives "123", and text with no leading digits gives "0".
std::string LongText(const std::string& text) { return std::to_string(std::strtol(text.c_str(), nullptr, 10)); }

// A value under the feature code's application goes after the code, which stays: a text that
// is the code itself, or empty, adds nothing.
void AddCodeItem(AcDbObjectId id, const char* code, int kind, const std::string& value) {
    // Only text items are skipped this way; a numeric item is always written.
    if (kind == kXDataString && (value.empty() || value == code))
        return;
    WriteEntityXData(id, kFeatureCodeApp, value.c_str(), kind, -1, false, false, false);
}

}  // namespace

void MapImportAttributes(const CGisWorkView& view, const CATT_STRU* structure, const ATT_VALUES* values,
                         AcDbObjectId id, const std::vector<AttributeTable>& tables,
                         const std::vector<std::string>& groupNames, const char* code) {
    ads_name entity{};
    if (structure == nullptr || !drawingutil::NameOf(id, entity))
        return;
    // For the parcel code, three empty MIRET text items are written before any field is mapped.
    const bool parcel = std::strcmp(code, kParcelCode) == 0;
    if (parcel)
        for (int i = 0; i < 3; ++i)
            WriteEntityXData(id, "MIRET", "", kXDataString, -1, false, false, false);
    std::string groupKey;
    bool keyed = false;
    for (short i = 0; i < structure->fieldCount; ++i) {
        std::string application;
        int kind = 0;
        // Fields for which the view gives no source are left out.
        if (!LookupAttributeSource(view, structure->fields[i].name, application, kind))
            continue;
        std::string value = FieldText(structure, values, i);
        switch (static_cast<FieldSource>(kind)) {
            case FieldSource::kItemText:
            case FieldSource::kItemShort:
            case FieldSource::kItemLong:
            case FieldSource::kItemReal:
                // The application name is compared without regard to case.
                if (platform::text::GbkEqualNoCase(application, kFeatureCodeApp))
                    AddCodeItem(id, code, kind, value);
                else
                    SetXData(entity, application.c_str(), kind, value.c_str());
                break;
            case FieldSource::kItemDate:
                // When the value cannot be made into an eight-digit date, the raw text is written
                // instead.
                SetXData(entity, application.c_str(), kind, EightDigitDate(value).value_or(value).c_str());
                break;
            case FieldSource::kFeatureId:
                // With several feature id fields, the last one's value becomes the key.
                groupKey = value;
                keyed = true;
                break;
            case FieldSource::kFloors: {
                char text[64];
                // Text that is not a number gives 0, which passes through Drawable and is written
                // as a real at MIRET position 1.
                std::snprintf(text, sizeof text, "%f", Drawable(std::atof(value.c_str())));
                WriteEntityXData(id, "MIRET", text, kXDataReal, 1, false, true, false);
                break;
            }
            case FieldSource::kFourthCodeItem:
                WriteEntityXData(id, "MIRET", value.c_str(), kXDataString, 3, false, true, false);
                break;
            case FieldSource::kParcelNumber:
                if (parcel) {
                    // For parcels, the first six characters go under QHDM and the last thirteen go
                    // to MIRET position 1.
                    SetXData(entity, "QHDM", kXDataString, FirstChars(value, 6).c_str());
                    WriteEntityXData(id, "MIRET", LastChars(value, 13).c_str(), kXDataString, 1, false, true, false);
                } else {
                    // Otherwise the value is split into a prefix and a number. An empty value
                    // counts as "0", a value starting with a digit keeps all its text for the
                    // number under the prefix "0", and any other first character, one or two GBK
                    // bytes, becomes the prefix. Example: "A123" gives "A" and 123, and "0456"
                    // gives "0" and 456.
                    if (value.empty())
                        value.assign(1, '0');
                    const auto first = static_cast<unsigned char>(value[0]);
                    std::string head = "0", rest = value;
                    if (!(first >= '0' && first <= '9')) {
                        head = FirstChars(value, 1);
                        rest = value.substr(head.size());
                    }
                    WriteEntityXData(id, "MIRET", head.c_str(), kXDataString, 1, false, true, false);
                    WriteEntityXData(id, "MIRET", LongText(rest).c_str(), kXDataLong, 2, false, true, false);
                }
                break;
            default:
                break;
        }
    }
    // Without a feature id there is no key, so no group table rows are written.
    if (!keyed)
        return;
    for (const std::string& name : groupNames)
        for (const AttributeTable& table : tables)
            if (table.Name() == name) {
                // Only the first table with each group name writes its row.
                table.WriteRowAsXData(entity, groupKey);
                break;
            }
}

}  // namespace gisexchange
