// The objects of a drawing: dictionaries and their entries, groups, and the layouts left out for
// want of a block record.

#include "dxf_reader_state.h"

#include "platform/cad/db_dictionary.h"

namespace platform::cad::dxf_read {

// The first group of a code in a record's subclass.
const DxfGroup* Reader::FindInSubclass(const Record& r, std::string_view subclass, int code) const {
    bool in = false;
    for (std::size_t k = r.begin + 1; k < r.end; ++k) {
        const DxfGroup& gr = g_[k];
        if (gr.code == 100)
            in = TrimDxfValue(gr.value()) == subclass;
        else if (in && gr.code == code)
            return &gr;
    }
    return nullptr;
}

// A layout names the block record of its space; one whose record the drawing lacks cannot
// be written whole, and is left out with the viewports of that space, as an audit does.
void Reader::LeaveOutLayoutsWithoutRecords() {
    for (auto& r : records_) {
        if (r.kind != RecordKind::Object || r.object == nullptr || TypeOf(r.begin) != "LAYOUT")
            continue;
        const DxfGroup* ref = FindInSubclass(r, "AcDbLayout", 330);
        std::uint64_t handle = ref != nullptr ? DxfValues::HandleValue(*ref) : 0;
        if (AcDbBlockTableRecord::cast(PeekObject(values_->Resolve(handle))) != nullptr)
            continue;
        int viewports = handle != 0 ? LeaveOutViewportsOf(handle) : 0;
        r.object->erase();
        const DxfGroup* name = FindInSubclass(r, "AcDbLayout", 1);
        std::string layout = name != nullptr ? values_->Text(name->value()) : std::string();
        Note(DxfLineOf(g_, g_[r.begin]), "the LAYOUT \"" + layout + "\" names no block record the drawing has; " +
                                             "it is left out with " + std::to_string(viewports) + " viewport(s)");
    }
}

// Erases the viewports of the space whose block record has the handle: those naming it as
// their owner, and those of a block naming it as its record.
int Reader::LeaveOutViewportsOf(std::uint64_t handle) {
    int count = 0;
    std::uint64_t block = 0;
    for (auto& r : records_) {
        if (r.kind == RecordKind::BlockBegin || r.kind == RecordKind::BlockEnd) {
            const DxfGroup* record = r.kind == RecordKind::BlockBegin ? Find(r, 330) : nullptr;
            block = record != nullptr ? DxfValues::HandleValue(*record) : 0;
            continue;
        }
        if (r.kind != RecordKind::Entity || r.object == nullptr || TypeOf(r.begin) != "VIEWPORT")
            continue;
        const DxfGroup* owner = FindOwner(r);
        if ((owner != nullptr ? DxfValues::HandleValue(*owner) : block) == handle || block == handle) {
            r.object->erase();
            ++count;
        }
    }
    return count;
}

// A group naming a member the drawing lacks (or an object that is no entity) keeps its
// other members; each one left out is said.
void Reader::DropMissingGroupMembers(const Record& r, DxfTagList& tags) {
    for (std::size_t k = r.begin + 1; k < r.end && g_[k].code != 1001; ++k) {
        if (g_[k].code != 340)
            continue;
        std::uint64_t handle = DxfValues::HandleValue(g_[k]);
        if (AcDbEntity::cast(PeekObject(values_->Resolve(handle))) == nullptr)
            Note(DxfLineOf(g_, g_[k]), "the GROUP names the member " + AcDbHandle(handle).text() +
                                           ", which the drawing lacks; it is left out of the group");
    }
    std::erase_if(tags,
                  [](const DxfTag& tag) { return tag.code == 340 && AcDbEntity::cast(PeekObject(tag.id)) == nullptr; });
}

void Reader::FillObjects() {
    for (auto& r : records_) {
        if (r.kind != RecordKind::Object)
            continue;
        DxfTagList& tags = tags_;
        values_->TagsInto(r, tags);
        if (TypeOf(r.begin) == "GROUP")
            DropMissingGroupMembers(r, tags);
        Fill(r, tags);
        auto* dict = AcDbDictionary::cast(r.object);
        if (dict == nullptr)
            continue;
        // Entries: a key (3) and the object filed under it (350, or 360 for owned ones).
        for (std::size_t k = 0; k + 1 < tags.size(); ++k) {
            if (tags[k].code != 3 || (tags[k + 1].code != 350 && tags[k + 1].code != 360))
                continue;
            AcDbObjectId entry = tags[k + 1].id;
            AcDbObject* value = PeekObject(entry);
            if (value == nullptr || entry == r.id)
                continue;
            // Filing makes the dictionary the owner; an entity filed by reference keeps its block.
            AcDbObjectId before = value->ownerId();
            AcDbObjectId filed;
            Acad::ErrorStatus es = dict->setAt(tags[k].text.c_str(), value, filed);
            if (!before.isNull())
                value->setOwnerId(before);
            if (es != Acad::eOk)
                Fail(DxfLineOf(g_, g_[r.begin]),
                     "the dictionary entry \"" + tags[k].text + "\" cannot be filed: " + Acad::ErrorStatusName(es));
        }
    }
}

}  // namespace platform::cad::dxf_read
