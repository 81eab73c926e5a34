#include "drawing_services.h"

#include <map>
#include <mutex>

#include "dxf_view_settings.h"
#include "platform/cad/db_database.h"

namespace platform::cad {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::int64_t, std::unique_ptr<DrawingServices>> bySerial;
    // The count of dropped drawings at the last sweep: none has gone since while it is the same.
    std::uint64_t sweptAtDrops = 0;
};

Registry& TheRegistry() {
    // Never destroyed: databases that outlive static destruction still point at their observers.
    static auto* registry = new Registry;
    return *registry;
}

}  // namespace

DrawingServices& ServicesOf(AcDbDatabase* database) {
    if (database == nullptr)
        database = acdbHostApplicationServices()->workingDatabase();
    // Each read of a view variable and each selection asks: a thread remembers its last answer for
    // as long as no drawing has gone, when a sweep would find nothing to drop.
    thread_local std::int64_t lastSerial = 0;  // serials start at 1
    thread_local DrawingServices* last = nullptr;
    thread_local std::uint64_t lastDrops = 0;
    const std::uint64_t drops = DroppedDatabases();
    if (database->serial() == lastSerial && drops == lastDrops)
        return *last;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Services of drawings that have been closed since are dropped; their databases no longer
    // call them. Most calls come while no drawing has gone (every open for a change asks).
    for (auto it = registry.bySerial.begin(); drops != registry.sweptAtDrops && it != registry.bySerial.end();) {
        if (AcDbDatabase::fromSerial(it->first) == nullptr)
            it = registry.bySerial.erase(it);
        else
            ++it;
    }
    registry.sweptAtDrops = drops;
    auto& slot = registry.bySerial[database->serial()];
    if (!slot) {
        slot = std::make_unique<DrawingServices>(database);
        ApplyActiveViewport(*database, slot->view);
        database->addObserver(&slot->index);
        database->addObserver(&slot->layers);
        database->addObserver(&slot->journal);
    }
    lastSerial = database->serial();
    last = slot.get();
    lastDrops = drops;
    return *slot;
}

ViewState* FindViewOf(const AcDbDatabase& database) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.bySerial.find(database.serial());
    return it != registry.bySerial.end() && it->second ? &it->second->view : nullptr;
}

ViewState& ViewOf(AcDbDatabase* database) { return ServicesOf(database).view; }

UndoJournal& JournalOf(AcDbDatabase* database) { return ServicesOf(database).journal; }

}  // namespace platform::cad
