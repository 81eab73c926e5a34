/*
 * Marks entities as errors by writing the error marker code into their feature data and moving
 * them to the error layer and colour. It also erases the error markers as a group.
 */
#include "cadastral/error_marking.h"

#include "cadastral/entity_selection.h"
#include "drawingutil/colors.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/selection_set.h"
#include "platform/cad/ads_entity.h"

namespace cadastral {

void MarkErrorEntity(AcDbObjectId id) {
    // The code is item 0 of the feature data, a string; an item of another kind there is retyped.
    WriteEntityXData(id, "MIRET", kErrorMarkerCode, 0, 0, false, true, false);
    ads_name name;
    // An id without an entity name keeps the written code but leaves the layer and colour
    // unchanged.
    if (!drawingutil::NameOf(id, name))
        return;
    SetEntityLayer(name, kErrorLayer);
    SetEntityColorIndex(name, kErrorColorIndex);
}

void MarkErrorEntities(const AcDbObjectIdArray& ids) {
    for (int i = 0; i < ids.length(); ++i)
        MarkErrorEntity(ids[i]);
}

void EraseErrorMarkers() {
    drawingutil::SelectionSet markers;
    // Every lightweight polyline on layer ERROR in the whole drawing is taken as a marker, with no
    // code test.
    if (!SelectByFilter(markers.Fill(), "lwpolyline,ERROR", "", false)) {
        // A failed selection is dropped rather than walked.
        markers.Drop();
        return;
    }
    const int length = markers.Length();
    for (int i = 0; i < length; ++i) {
        ads_name entity;
        if (markers.At(i, entity))
            acdbEntDel(entity);
    }
}

}  // namespace cadastral
