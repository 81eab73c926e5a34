// The attribute values of an imported object kept as its entity's extended data.
#pragma once

#include <string>
#include <vector>

#include "gisexchange/attribute_table.h"
#include "gisexchange/work_view.h"
#include "platform/cad/db_object_id.h"

namespace gisexchange {

// The object's mapped attribute values as the entity's extended data. Values under the feature
// code's application are added after the code, which they never replace.
void MapImportAttributes(const CGisWorkView& view, const CATT_STRU* structure, const ATT_VALUES* values,
                         AcDbObjectId entity, const std::vector<AttributeTable>& tables,
                         const std::vector<std::string>& groupNames, const char* code);

}  // namespace gisexchange
