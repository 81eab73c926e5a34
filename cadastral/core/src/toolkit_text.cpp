/*
 * Wraps the global text creator with this module's options: a centred code and the width factor
 * from Settings. PlaceText then puts a created text on a layer and, when one is given, into a
 * group.
 */
#include "cadastral/toolkit_text.h"

#include "cadastral/settings.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/text_entities.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_group.h"

namespace cadastral {

AcDbObjectId CreateText(const AcGePoint3d& position, const char* text, const char* justification, const char* code,
                        double height, double rotation, double widthFactor) {
    TextOptions options;
    options.centreCode = true;
    options.defaultWidthFactor = Settings().textfactor;
    return ::CreateText(position, text, justification, code, height, nullptr, rotation, widthFactor, nullptr, options);
}

void PlaceText(AcDbObjectId text, const char* layer, AcDbGroup* group) {
    ads_name name;
    // The layer is set only when the id resolves to an entity name, but the text is appended to
    // the group either way.
    if (drawingutil::NameOf(text, name))
        SetEntityLayer(name, layer);
    if (group != nullptr)
        group->append(text);
}

}  // namespace cadastral
