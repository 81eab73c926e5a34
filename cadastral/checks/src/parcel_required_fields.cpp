/*
 * Finds check tables by name and reports which mandatory fields of a table an entity leaves empty.
 * MissingFields picks, from each field's kind and the table's name, which extended data item holds
 * the value, and collects the fields whose value is empty. ReportMissingFields turns each
 * collected field into a finding. The CheckRequiredFields overloads either read the entity afresh
 * or take data already read, and both do nothing for a null table.
 */
#include "cadastral/parcel_integrity.h"

#include <string>

#include "drawingutil/entity_xdata.h"
#include "entity_attributes.h"
#include "platform/cad/prompts.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

using detail::EntityAttributes;

constexpr const char* kApp = "MIRET";
// The longest "<table>的<field>为空" finding, in bytes.
constexpr std::size_t kMaxEmptyFieldText = 159;

}  // namespace

// Names compare case-insensitively in GBK and the first matching group wins; with none, a message
// is printed and null returned, which the field checks treat as nothing to check.
const CheckGroup* FindCheckTable(const char* name) {
    for (const CheckGroup& group : Tables().checkGroups)
        if (platform::text::GbkEqualNoCase(group.name.c_str(), name))
            return &group;
    acutPrintf("\nAttributeCheck.def中没有这个表，表名 %s", name);
    return nullptr;
}

void ParcelIntegrityChecker::CheckRequiredFields(AcDbObjectId entity, const CheckGroup* table) {
    if (table == nullptr)
        return;
    ReportMissingFields(entity, table, MissingFields(entity, table));
}

void ParcelIntegrityChecker::CheckRequiredFields(AcDbObjectId entity, const EntityAttributes& data,
                                                 const CheckGroup* table) {
    if (table == nullptr)
        return;
    ReportMissingFields(entity, table, MissingFields(data, table));
}

void ParcelIntegrityChecker::ReportMissingFields(AcDbObjectId entity, const CheckGroup* table,
                                                 const std::vector<const CheckField*>& missing) {
    // Findings of the JZX table, and those for a null entity, are attached to current_ instead of
    // the entity.
    const bool boundaryLine = platform::text::GbkEqualNoCase(table->name.c_str(), "JZX");
    for (const CheckField* field : missing) {
        // "<table>的<field>为空", held to the 159 bytes the message has always been cut to.
        std::string text = table->label.c_str();
        text += "的";
        text += field->text.c_str();
        text += "为空";
        // For example, a 170-byte message keeps its first 159 bytes.
        if (text.size() > kMaxEmptyFieldText)
            text.resize(kMaxEmptyFieldText);
        Report(table->label.c_str(), text, boundaryLine || entity.isNull() ? current_ : entity);
    }
}

std::vector<const CheckField*> ParcelIntegrityChecker::MissingFields(AcDbObjectId entity, const CheckGroup* table) {
    // The entity is read in one opening and closed before the findings go out.
    return MissingFields(EntityAttributes(entity), table);
}

std::vector<const CheckField*> ParcelIntegrityChecker::MissingFields(const EntityAttributes& data,
                                                                     const CheckGroup* table) {
    std::vector<const CheckField*> missing;
    const bool parcelTable = platform::text::GbkEqualNoCase(table->name.c_str(), "ZD");
    const bool pointTable = platform::text::GbkEqualNoCase(table->name.c_str(), "JZD");
    {
        const std::string code = data.Code();
        for (const CheckField& field : table->fields) {
            // Only fields typed 'M' or 'm' are required; all others are passed over.
            if (field.type != 'M' && field.type != 'm')
                continue;
            const int kind = field.kind;
            std::string value;
            // The last digit of kind picks the item type: 1 short, 2 long, 3 real, read as item 0
            // under the field's own name. Kind 91 instead reads the MIRET storey value, and
            // features whose code starts with 141 count as having 1.
            if (kind % 10 == 1) {
                if (kind == 91) {
                    value = data.Item(kApp, kXDataReal, 1);
                    if (value.empty() && code.rfind("141", 0) == 0)
                        value = "1";
                } else {
                    value = data.Item(field.name.c_str(), kXDataShort, 0);
                }
            } else if (kind % 10 == 2 || kind % 10 == 3) {
                value = data.Item(field.name.c_str(), kind % 10 == 2 ? kXDataLong : kXDataReal, 0);
            } else if (parcelTable && kind == 200) {
                value = data.Item(kApp, kXDataString, 1);
            } else if (pointTable && kind == 200) {
                value = data.Item(kApp, kXDataString, 1) + data.Item(kApp, kXDataLong, 2);
            } else if (kind == 220) {
                value = data.Item(kApp, kXDataString, 3);
            } else if (field.name == "FWJG" && (code == "141300" || code == "141400")) {
                continue;
            } else if (field.name == "FWBH" && data.Item("ZDDM", kXDataString, 0).size() != 19) {
                continue;
            } else {
                value = data.Item(field.name.c_str(), kXDataString, 0);
            }
            // The collected pointers point into table->fields, so the table must outlive the
            // result.
            if (value.empty())
                missing.push_back(&field);
        }
    }
    return missing;
}

}  // namespace cadastral
