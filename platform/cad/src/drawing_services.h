// What the host keeps beside each open drawing: its spatial and layer indexes, its view and its undo
// journal.
// Made on first use and attached to the database as observers; dropped when the database is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "layer_index.h"
#include "platform/cad/undo_journal.h"
#include "platform/cad/view_state.h"
#include "spatial_index.h"

namespace platform::cad {

struct DrawingServices {
    explicit DrawingServices(AcDbDatabase* database) : index(database), layers(database), journal(database) {}
    SpatialIndex index;
    LayerIndex layers;
    ViewState view;
    UndoJournal journal;
};

// The services of the drawing (the working one when null). A drawing's view starts with the
// twist and direction of its active viewport record.
DrawingServices& ServicesOf(AcDbDatabase* database = nullptr);
// How many drawings have been dropped so far: the services of a dropped drawing are dropped at
// the next call of ServicesOf after it.
std::uint64_t DroppedDatabases();
// The drawing's view when its services were made; null before, when the view is still the one
// its file gave.
ViewState* FindViewOf(const AcDbDatabase& database);

}  // namespace platform::cad
