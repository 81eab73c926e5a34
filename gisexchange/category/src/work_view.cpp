/*
 * Holds a category's attribute template in a work view and copies an entity's extended data into a
 * GIS object's attribute record. SelectCategoryTemplate fills three parallel lists (field name,
 * source application and value kind) and the fixed default code. LookupAttributeSource finds a
 * field by name in those lists. WriteObjectAttributes reads the object's record, fills each
 * matching field from the entity's extended data, and writes the record back only if at least one
 * field was set.
 */
#include "gisexchange/work_view.h"

#include <cstdlib>
#include <cstring>

#include "drawingutil/entity_xdata.h"
#include "gisexchange/config_tables.h"

namespace gisexchange {
namespace {

constexpr int kPointNumberKind = 200;

}  // namespace

CGisWorkView::CGisWorkView() {
    // Every match flag starts at 1.
    m_valueKinds.reserve(8);
    for (int& on : m_match)
        on = 1;
}

CGisWorkView::~CGisWorkView() = default;

void SelectCategoryTemplate(CGisWorkView& view, const char* category) {
    view.m_attributeNames.clear();
    view.m_sourceApplications.clear();
    view.m_valueKinds.clear();
    for (const AttributeTemplate& candidate : Config().templates) {
        if (candidate.category != category)
            continue;
        // The code is a fixed 20-byte field; a longer one is cut on a character boundary.
        std::string code = candidate.defaultCode;
        // With the 20-byte field, a 25-byte code is cut to 19 bytes, so the zero fill leaves a
        // terminator after it.
        while (code.size() >= sizeof view.m_defaultCode)
            code.pop_back();
        std::memset(view.m_defaultCode, 0, sizeof view.m_defaultCode);
        std::memcpy(view.m_defaultCode, code.data(), code.size());
        for (const AttributeTemplateEntry& entry : candidate.entries) {
            view.m_sourceApplications.push_back(entry.application);
            view.m_attributeNames.push_back(entry.name);
            // atoi turns a non-numeric source into kind 0.
            view.m_valueKinds.push_back(std::atoi(entry.source.c_str()));
        }
        // Only the first template of the category is used. With no match the lists stay empty and
        // m_defaultCode keeps its earlier value.
        return;
    }
}

bool LookupAttributeSource(const CGisWorkView& view, const char* fieldName, std::string& application, int& kind) {
    for (std::size_t i = 0; i < view.m_attributeNames.size(); ++i) {
        // If a name appears twice, its first entry wins.
        if (view.m_attributeNames[i] == fieldName) {
            application = view.m_sourceApplications[i];
            kind = view.m_valueKinds[i];
            return true;
        }
    }
    return false;
}

void WriteObjectAttributes(const CGisWorkView& view, const ads_name entity, short file, short kind, LONG number) {
    CATT_STRU* structure = nullptr;
    ATT_VALUES* values = nullptr;
    // A non-positive return or a null structure leaves the object untouched.
    if (GisGetAttribute(file, kind, number, &structure, &values) <= 0 || structure == nullptr)
        return;
    bool changed = false;
    for (short i = 0; i < structure->fieldCount; ++i) {
        const std::string name = structure->fields[i].name;
        std::string application;
        int valueKind = 0;
        if (!LookupAttributeSource(view, name.c_str(), application, valueKind))
            continue;
        std::string text;
        // A point number is read in as its letter and then its number: the number goes out.
        GetXDataAsText(entity, application.c_str(), valueKind == kPointNumberKind ? kXDataLong : valueKind, text);
        // MapGIS counts the deduction of a line the other way round: whole (0) is -1, half is 0.
        if (name == "线扣除方式") {
            if (text == "0")
                text = "-1";
            else if (text == "0.5")
                text = "0";
        }
        // The set call comes before "|| changed" so that every matched field is still set after an
        // earlier one succeeded.
        changed = GisSetFieldText(structure, values, name.c_str(), text.c_str()) > 0 || changed;
    }
    if (changed)
        GisPutAttribute(file, kind, number, structure, values);
}

}  // namespace gisexchange
