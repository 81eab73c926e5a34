// Layers of coded entities: a layer named by a caller is created when the drawing lacks it.
#pragma once

#include <string>
#include <vector>

#include "platform/cad/acad_status.h"
#include "platform/cad/db_object_id.h"
#include "platform/cad/resbuf.h"

class AcDbDatabase;
class AcDbEntity;

// Adds the layer with the host's defaults when the drawing's layer table lacks it. eOk and nothing
// done for a null or empty name; otherwise the host's status.
Acad::ErrorStatus EnsureLayerRecord(AcDbDatabase* db, const char* layer);

// Puts an entity that is open for write (or not yet in a drawing) on the layer, creating the layer
// with the host's defaults when its table lacks it; sub-entities follow. eOk and nothing done for
// a null or empty name; otherwise the host's status.
Acad::ErrorStatus EnsureLayer(AcDbEntity* entity, const char* layer);
// EnsureLayer for an entity given by name; nothing for an empty name or an entity that cannot be
// opened for write.
void SetEntityLayer(const ads_name entity, const char* layer);
// The name of the entity's layer, through the host's heap copy; empty for a null entity.
std::string LayerNameOf(const AcDbEntity* entity);

namespace drawingutil {

// The drawing's locked layers unlocked for as long as the holder lives and locked again when it
// goes, whichever way the work ends: for work that must change entities wherever they lie (an
// export marking what it wrote) and leave the layers as it found them. A layer that cannot be
// unlocked stays locked, and so do changes to its entities fail.
class UnlockedLayers {
public:
    // The working drawing's layers when no drawing is named.
    explicit UnlockedLayers(AcDbDatabase* db = nullptr);
    ~UnlockedLayers();
    UnlockedLayers(const UnlockedLayers&) = delete;
    UnlockedLayers& operator=(const UnlockedLayers&) = delete;

    // The layers this holder unlocked, to be locked again.
    const std::vector<AcDbObjectId>& unlocked() const { return unlocked_; }

private:
    std::vector<AcDbObjectId> unlocked_;
};

}  // namespace drawingutil
