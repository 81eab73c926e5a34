// The objects of the records of a drawing: one made for each, with its handle, before any is
// filled, and the roots a drawing needs.

#include "dxf_reader_state.h"

#include <algorithm>

#include "dxf_object_factory.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_kept_symbol_records.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_view_record.h"

namespace platform::cad::dxf_read {

void Reader::Add(Record& r, AcDbObject* object) {
    std::uint64_t handle = 0;
    if (const DxfGroup* h = Find(r, r.kind == RecordKind::TableEntry && r.table == "DIMSTYLE" ? 105 : 5)) {
        if (DxfValues::HandleOutOfRange(*h)) {
            delete object;
            Fail(DxfLineOf(g_, *h), "handle " + std::string(TrimDxfValue(h->value()).substr(0, 40)) +
                                        " is out of range (the largest is " +
                                        AcDbHandle(ObjectTable::kLargestHandle).text() + ")");
        }
        handle = DxfValues::HandleValue(*h);
    }
    // A second object of one handle takes a new one; references go to the first.
    bool twice = handle != 0 && db_.objects().FindHandle(handle) != nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = db_.addAcDbObject(id, object, AcDbHandle(twice ? 0 : handle));
    if (es != Acad::eOk) {
        delete object;
        Fail(DxfLineOf(g_, g_[r.begin]),
             std::string("the ") + Type(r) + " cannot be added: " + Acad::ErrorStatusName(es));
    }
    r.id = id;
    r.object = object;
    if (twice)
        Note(DxfLineOf(g_, g_[r.begin]), "handle " + AcDbHandle(handle).text() + " is used twice; the " + Type(r) +
                                             " takes handle " + id.handle().text());
}

AcDbObjectId* Reader::TableSlot(std::string_view name) {
    if (name == "BLOCK_RECORD")
        return &blockTable_;
    if (name == "LAYER")
        return &layerTable_;
    if (name == "LTYPE")
        return &linetypeTable_;
    if (name == "STYLE")
        return &styleTable_;
    if (name == "APPID")
        return &appTable_;
    if (name == "VPORT")
        return &viewportTable_;
    if (name == "DIMSTYLE")
        return &dimStyleTable_;
    if (name == "VIEW")
        return &viewTable_;
    if (name == "UCS")
        return &ucsTable_;
    return nullptr;
}

AcDbObject* Reader::NewTable(std::string_view name) {
    if (name == "BLOCK_RECORD")
        return new AcDbBlockTable;
    if (name == "LAYER")
        return new AcDbLayerTable;
    if (name == "LTYPE")
        return new AcDbLinetypeTable;
    if (name == "STYLE")
        return new AcDbTextStyleTable;
    if (name == "VPORT")
        return new AcDbViewportTable;
    if (name == "DIMSTYLE")
        return new AcDbDimStyleTable;
    if (name == "VIEW")
        return new AcDbViewTable;
    if (name == "UCS")
        return new AcDbUCSTable;
    return new AcDbRegAppTable;
}

AcDbObject* Reader::NewRecord(std::string_view name) {
    if (name == "BLOCK_RECORD")
        return new AcDbBlockTableRecord;
    if (name == "LAYER")
        return new AcDbLayerTableRecord;
    if (name == "LTYPE")
        return new AcDbLinetypeTableRecord;
    if (name == "STYLE")
        return new AcDbTextStyleTableRecord;
    if (name == "VPORT")
        return new AcDbViewportTableRecord;
    if (name == "DIMSTYLE")
        return new AcDbDimStyleTableRecord;
    if (name == "VIEW")
        return new AcDbViewTableRecord;
    if (name == "UCS")
        return new AcDbUCSTableRecord;
    return new AcDbRegAppTableRecord;
}

void Reader::CreateObjects() {
    // Objects made without a handle of their own must not take one a later record brings.
    std::uint64_t highest = 0;
    // Handles out of range are refused as their objects are made; a seed out of range is
    // passed over, as the seed follows from the handles anyway.
    for (const auto& gr : g_)
        if ((gr.code == 5 || gr.code == 105) && !DxfValues::HandleOutOfRange(gr))
            highest = std::max(highest, DxfValues::HandleValue(gr));
    SpentAll();
    if (const DxfGroup* seed = HeaderValue("$HANDSEED", 5); seed != nullptr && !DxfValues::HandleOutOfRange(*seed))
        highest = std::max(highest, DxfValues::HandleValue(*seed));
    db_.objects().SetHandleSeed(highest + 1);
    // Every record but the block bounds becomes an object, and a few the reader adds.
    db_.objects().Reserve(records_.size() + 16);

    DxfPolylineKind parent = DxfPolylineKind::None;
    bool inInsert = false;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        SpentUpTo(r);
        std::string_view type = TypeOf(r.begin);
        switch (r.kind) {
            case RecordKind::Table:
                // Views and coordinate systems are kept where there are some: the tables of
                // other drawings are written anew.
                if ((r.table == "VIEW" || r.table == "UCS") &&
                    (i + 1 == records_.size() || records_[i + 1].kind != RecordKind::TableEntry))
                    break;
                if (AcDbObjectId* slot = TableSlot(r.table)) {
                    if (!slot->isNull())
                        Fail(DxfLineOf(g_, g_[r.begin]), "a second " + std::string(r.table) + " table");
                    Add(r, NewTable(r.table));
                    *slot = r.id;
                }
                break;
            case RecordKind::TableEntry:
                if (TableSlot(r.table) != nullptr) {
                    if (type != r.table)
                        Fail(DxfLineOf(g_, g_[r.begin]),
                             "a " + std::string(type.substr(0, 40)) + " in the " + std::string(r.table) + " table");
                    Add(r, NewRecord(r.table));
                }
                break;
            case RecordKind::BlockBegin:
            case RecordKind::BlockEnd:
                parent = DxfPolylineKind::None;
                inInsert = false;
                break;
            case RecordKind::Entity: {
                long flags = (type == "POLYLINE" || type == "DIMENSION") ? Flags(r) : 0;
                bool sub = type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
                if (type == "VERTEX" && parent == DxfPolylineKind::None)
                    Fail(DxfLineOf(g_, g_[r.begin]), "a VERTEX outside a POLYLINE");
                if (type == "ATTRIB" && !inInsert)
                    Fail(DxfLineOf(g_, g_[r.begin]), "an ATTRIB outside an INSERT");
                if (type == "SEQEND" && parent == DxfPolylineKind::None && !inInsert) {
                    // An end marker another program put after the entity that follows its
                    // sequence: the sequence has its own.
                    Note(DxfLineOf(g_, g_[r.begin]), "a SEQEND without a POLYLINE or INSERT is left out");
                    break;
                }
                Add(r, NewDxfEntity(type, flags, parent));
                r.subEntity = sub;
                if (type == "POLYLINE") {
                    parent = PolylineKindOf(flags);
                    inInsert = false;
                } else if (type == "INSERT") {
                    const DxfGroup* follow = Find(r, 66);
                    inInsert = follow != nullptr && values_->Integer(*follow) != 0;
                    parent = DxfPolylineKind::None;
                } else if (type == "SEQEND") {
                    parent = DxfPolylineKind::None;
                    inInsert = false;
                } else if (!sub) {
                    parent = DxfPolylineKind::None;
                    inInsert = false;
                }
                break;
            }
            case RecordKind::Object:
                Add(r, NewDxfObject(type));
                if (nod_.isNull() && type == "DICTIONARY")
                    nod_ = r.id;
                break;
        }
    }
}

template <typename T>
AcDbObjectId Reader::MakeRoot(AcDbObjectId& slot) {
    if (slot.isNull()) {
        auto* object = new T;
        db_.addAcDbObject(slot, object);
        extraOpen_.push_back(object);
    }
    return slot;
}

// Drawings of R12 and hand-made files may lack tables the host always has.
void Reader::EnsureRoots() {
    MakeRoot<AcDbBlockTable>(blockTable_);
    MakeRoot<AcDbLayerTable>(layerTable_);
    MakeRoot<AcDbLinetypeTable>(linetypeTable_);
    MakeRoot<AcDbTextStyleTable>(styleTable_);
    MakeRoot<AcDbRegAppTable>(appTable_);
    MakeRoot<AcDbDictionary>(nod_);
    db_.setRootIds(blockTable_, layerTable_, linetypeTable_, styleTable_, appTable_, nod_);
}

// The filer reads the list in place and hands it back unchanged, its room kept for the next
// record.
void Reader::Fill(Record& r, DxfTagList& tags) {
    AcDbDxfFiler filer(std::move(tags), AcDbDxfFiler::kDegrees);
    Acad::ErrorStatus es = r.object->dxfInFields(&filer);
    tags = std::move(filer.tags());
    if (es != Acad::eOk)
        Fail(DxfLineOf(g_, g_[r.begin]), "the " + Type(r) + " cannot be read: " + Acad::ErrorStatusName(es));
}

}  // namespace platform::cad::dxf_read
