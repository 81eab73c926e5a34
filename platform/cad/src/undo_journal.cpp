#include "platform/cad/undo_journal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>

#include "platform/cad/command_processor.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_object.h"

namespace platform::cad {

// An object created in the step, or one as it was before the step (its copy carries its owner,
// reactors and extension dictionary too).
struct UndoJournal::Record {
    ObjectStub* stub = nullptr;
    std::unique_ptr<AcDbObject> copy;
    bool created = false;
    bool erased = false;
};

// The XData objects had before the step, where it first changed only those: a command that codes
// a whole drawing keeps each object's small block rather than the object. They are packed one
// after another (the object's stub, the length of its block, the block) into large chunks, which
// take less than a record and an allocation each.
class UndoJournal::KeptXData {
public:
    void Add(ObjectStub* stub, std::string_view packed) {
        const std::size_t bytes = sizeof stub + sizeof(std::uint32_t) + packed.size();
        if (chunks_.empty() || kChunkBytes - chunks_.back().used < bytes)
            chunks_.push_back({std::unique_ptr<unsigned char[]>(new unsigned char[std::max(kChunkBytes, bytes)]), 0});
        Chunk& chunk = chunks_.back();
        unsigned char* at = chunk.bytes.get() + chunk.used;
        const auto length = static_cast<std::uint32_t>(packed.size());
        std::memcpy(at, &stub, sizeof stub);
        std::memcpy(at + sizeof stub, &length, sizeof length);
        if (length != 0)
            std::memcpy(at + sizeof stub + sizeof length, packed.data(), length);
        chunk.used += bytes;
    }
    bool empty() const { return chunks_.empty(); }
    // Each object (once) with its block.
    template <typename F>
    void ForEach(F&& visit) const {
        for (const Chunk& chunk : chunks_)
            for (std::size_t at = 0; at < chunk.used;) {
                ObjectStub* stub = nullptr;
                std::uint32_t length = 0;
                std::memcpy(&stub, chunk.bytes.get() + at, sizeof stub);
                std::memcpy(&length, chunk.bytes.get() + at + sizeof stub, sizeof length);
                at += sizeof stub + sizeof length;
                visit(stub, std::string_view(reinterpret_cast<const char*>(chunk.bytes.get() + at), length));
                at += length;
            }
    }

private:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    struct Chunk {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t used;
    };
    std::vector<Chunk> chunks_;
};

// Records go into a deque: a step may hold one for every object of a large drawing, and a vector
// that doubles would hold up to three times as much while it moves.
struct UndoJournal::Step {
    std::uint64_t firstNewSlot = 0;  // objects from this slot on were created in the step
    std::deque<Record> records;
    // Put back after records: an object whose XData changed before the rest is first put back
    // as it was when the rest began to change, then its XData.
    KeptXData keptXData;
    std::vector<bool> kept;     // by slot below firstNewSlot, two bits: XData recorded, object recorded
    std::vector<bool> created;  // by slot from firstNewSlot: recorded
    AcDbObjectId clayer, celtype, textstyle;

    // Marks a bit of an older object's pair; false when it was marked already.
    bool Keep(std::uint64_t slot, bool whole) {
        if (kept.empty())
            kept.resize(2 * firstNewSlot);
        const std::uint64_t bit = 2 * slot + (whole ? 1 : 0);
        if (kept[bit] || (!whole && kept[bit + 1]))
            return false;
        kept[bit] = true;
        return true;
    }
};

UndoJournal::UndoJournal(AcDbDatabase* database) : database_(database) {}
UndoJournal::~UndoJournal() = default;

UndoJournal::Step& UndoJournal::Current() {
    if (!open_) {
        auto step = std::make_unique<Step>();
        step->firstNewSlot = database_->objects().Size();
        step->clayer = database_->clayer();
        step->celtype = database_->celtype();
        step->textstyle = database_->textstyle();
        steps_.push_back(std::move(step));
        open_ = true;
    }
    return *steps_.back();
}

void UndoJournal::CloseCurrent() {
    if (open_ && steps_.back()->records.empty() && steps_.back()->keptXData.empty() &&
        steps_.back()->clayer == database_->clayer() && steps_.back()->celtype == database_->celtype() &&
        steps_.back()->textstyle == database_->textstyle())
        steps_.pop_back();
    open_ = false;
    group_ = false;
}

void UndoJournal::BeginCommand() {
    if (group_)
        return;
    CloseCurrent();
    Current();
}

void UndoJournal::EndCommand() {
    if (!group_)
        CloseCurrent();
}

void UndoJournal::BeginGroup() {
    CloseCurrent();
    Current();
    group_ = true;
}

bool UndoJournal::EndGroup() {
    if (!group_)
        return false;
    CloseCurrent();
    return true;
}

std::size_t UndoJournal::StepCount() const { return open_ ? steps_.size() - 1 : steps_.size(); }

// Changes count when a command makes them or a step was opened for them. Others (a drawing being
// read, a test building its drawing) are not undoable, as on a host where only commands are.
bool UndoJournal::Recording() const { return !replaying_ && (open_ || CommandDepth() > 0); }

void UndoJournal::Clear() {
    steps_.clear();
    open_ = false;
    group_ = false;
}

void UndoJournal::ObjectAppended(const AcDbObject& object) {
    if (!Recording() || object.stub_ == nullptr)
        return;
    Step& step = Current();
    ObjectStub* stub = object.stub_;
    // A hand-over fills an existing slot: its old state was recorded when the change began. New
    // slots are marked in a bit per slot rather than hashed: a command may append a whole drawing.
    if (stub->index < step.firstNewSlot)
        return;
    const std::uint64_t offset = stub->index - step.firstNewSlot;
    if (offset < step.created.size() && step.created[offset])
        return;
    if (offset >= step.created.size())
        step.created.resize(offset + 1);
    step.created[offset] = true;
    Record record;
    record.stub = stub;
    record.created = true;
    step.records.push_back(std::move(record));
}

void UndoJournal::ObjectWillBeModified(const AcDbObject& object) {
    if (!Recording() || object.stub_ == nullptr)
        return;
    Step& step = Current();
    ObjectStub* stub = object.stub_;
    if (stub->index >= step.firstNewSlot || !step.Keep(stub->index, true))
        return;
    Record record;
    record.stub = stub;
    record.copy.reset(object.journalCopy());
    if (record.copy != nullptr) {
        record.copy->ownerId_ = object.ownerId_;
        record.copy->setLinks(object.persistentReactorIds(), object.extensionDictionary());
    }
    record.erased = stub->erased;
    step.records.push_back(std::move(record));
}

void UndoJournal::ObjectXDataWillBeModified(const AcDbObject& object) {
    if (!Recording() || object.stub_ == nullptr)
        return;
    Step& step = Current();
    ObjectStub* stub = object.stub_;
    if (stub->index >= step.firstNewSlot || !step.Keep(stub->index, false))
        return;
    step.keptXData.Add(stub, object.xdata_.Packed());
}

bool UndoJournal::RestoreStep(Step& step, std::string* error) {
    auto open = [&](const ObjectStub* stub) {
        const AcDbObject* live = stub->object.get();
        if (live == nullptr || (!live->writing_ && live->readers_ == 0))
            return false;
        if (error != nullptr)
            *error = "object " + AcDbHandle(stub->handle).text() + " is open";
        return true;
    };
    bool anyOpen = false;
    step.keptXData.ForEach([&](const ObjectStub* stub, std::string_view) { anyOpen = anyOpen || open(stub); });
    if (anyOpen)
        return false;
    for (const Record& record : step.records) {
        if (open(record.stub))
            return false;
        if (!record.created && record.copy == nullptr) {
            if (error != nullptr)
                *error = "object " + AcDbHandle(record.stub->handle).text() + " cannot be copied";
            return false;
        }
    }
    const auto& observers = database_->observers();
    for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
        Record& record = *it;
        ObjectStub* stub = record.stub;
        if (record.created) {
            if (!stub->erased) {
                stub->erased = true;
                for (auto* observer : observers)
                    observer->ObjectErased(*stub->object, true);
            }
            continue;
        }
        AcDbObject* back = record.copy.release();
        back->stub_ = stub;
        bool erasedChanged = stub->erased != record.erased;
        stub->object.reset(back);
        stub->erased = record.erased;
        for (auto* observer : observers) {
            observer->ObjectModified(*back);
            if (erasedChanged)
                observer->ObjectErased(*back, record.erased);
        }
    }
    step.keptXData.ForEach([&](ObjectStub* stub, std::string_view packed) {
        AcDbObject* live = stub->object.get();
        if (live == nullptr)
            return;
        live->xdata_ = XDataStore::FromPacked(packed);
        for (auto* observer : observers)
            observer->ObjectModified(*live);
    });
    database_->setTextstyle(step.textstyle);
    database_->setCeltype(step.celtype);
    database_->setClayer(step.clayer);
    return true;
}

int UndoJournal::Undo(int count, std::string* error) {
    CloseCurrent();
    int done = 0;
    replaying_ = true;
    while (done < count && !steps_.empty()) {
        if (!RestoreStep(*steps_.back(), error)) {
            replaying_ = false;
            return done > 0 ? done : -1;
        }
        steps_.pop_back();
        ++done;
    }
    replaying_ = false;
    return done;
}

}  // namespace platform::cad
