// The blocks and entities of a drawing: each entity filled, mended where another program wrote
// it wrongly, and put in its block or complex entity, on a layer.

#include "dxf_reader_state.h"

#include <charconv>

#include "dxf_audit.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_unknown.h"
#include "platform/text/gbk.h"

namespace platform::cad::dxf_read {

// Mends the entity's tags by its type name before Fill reads them: a zero INSERT scale, missing
// SPLINE weights and an ELLIPSE ratio above 1 are each said once at the record's 0 group.
// FollowRenames runs last, on every entity, over the mended list.
void Reader::MendEntity(const Record& r, DxfTagList& tags) {
    std::string_view type = TypeOf(r.begin);
    if (type == "INSERT" && MendZeroScale(tags))
        Note(DxfLineOf(g_, g_[r.begin]), "the INSERT has a zero scale factor; it is taken as 1");
    if (type == "SPLINE")
        if (int added = MendMissingWeights(tags); added > 0)
            Note(DxfLineOf(g_, g_[r.begin]),
                 "the SPLINE lacks the weights of " + std::to_string(added) + " control point(s); they are taken as 1");
    if (type == "ELLIPSE")
        if (double ratio = MendEllipseAxes(tags); ratio > 0) {
            // The shortest text that reads back as the same double, which fits in 32 characters; a
            // ratio of 2.5 is said as "2.5".
            char text[32];
            auto [end, ec] = std::to_chars(text, text + sizeof text, ratio);
            Note(DxfLineOf(g_, g_[r.begin]),
                 "the ELLIPSE has an axis ratio of " + std::string(text, end) + ", above 1; its axes are swapped");
        }
    // Only a DIMENSION left as an unknown entity gets subclass markers added, chosen from
    // Flags(r).
    if (type == "DIMENSION" && AcDbUnknownEntity::cast(r.object) != nullptr)
        AddDimensionSubclasses(tags, Flags(r));
    FollowRenames(tags);
}

// Finds the block record a BLOCK marker stands for. It tries the record its 330 names first, then
// its name in the block table, and only when both fail defines a new record.
AcDbBlockTableRecord* Reader::BlockFor(const Record& begin) {
    auto* table = AcDbBlockTable::cast(PeekObject(blockTable_));
    const DxfGroup* nameGroup = Find(begin, 2);
    std::string name = nameGroup != nullptr ? values_->Text(TrimDxfValue(nameGroup->value())) : std::string();
    // R12 names the layout blocks $MODEL_SPACE and $PAPER_SPACE; they are the host's layouts.
    if (platform::text::GbkEqualNoCase(name, "$MODEL_SPACE"))
        name = ACDB_MODEL_SPACE;
    else if (platform::text::GbkEqualNoCase(name, "$PAPER_SPACE"))
        name = ACDB_PAPER_SPACE;
    // A 330 that resolves to something other than a block record falls through to the name.
    if (const DxfGroup* owner = Find(begin, 330)) {
        auto* block = AcDbBlockTableRecord::cast(PeekObject(values_->Resolve(DxfValues::HandleValue(*owner))));
        if (block != nullptr)
            return block;
    }
    AcDbObjectId id;
    // An empty name is never looked up; it goes on to a new record, and setName's status decides
    // whether that can be made.
    if (!name.empty() && table->getAt(name.c_str(), id, true) == Acad::eOk)
        return AcDbBlockTableRecord::cast(PeekObject(id));
    // Files without block records (R12) define blocks here only.
    auto* block = new AcDbBlockTableRecord;
    Acad::ErrorStatus es = block->setName(name.c_str());
    if (es == Acad::eOk)
        es = table->add(id, block);
    // A record that could not be named or added is deleted here, since the table does not hold it.
    if (es != Acad::eOk) {
        delete block;
        Fail(DxfLineOf(g_, g_[begin.begin]),
             "the block \"" + name + "\" cannot be defined: " + Acad::ErrorStatusName(es));
    }
    // A record added here is kept open in extraOpen_, like the ACAD_GROUP dictionary ApplyHeader
    // adds.
    extraOpen_.push_back(block);
    return block;
}

// Walks the records in file order: a BLOCK makes its record current, an ENDBLK clears it, and each
// entity between gets that block as owner. Must run before FillEntities, which places only
// entities still without an owner by the ENTITIES rule.
void Reader::FillBlocks() {
    AcDbBlockTableRecord* current = nullptr;
    for (auto& r : records_) {
        if (r.kind == RecordKind::BlockBegin) {
            current = BlockFor(r);
            // The BLOCK's origin, description, own flags and external reference's path.
            DxfTagList origin;
            for (const auto& tag : values_->Tags(r))
                if (tag.code == 10 || tag.code == 4 || tag.code == 70 || tag.code == 1)
                    origin.push_back(tag);
            // Only these four codes go to dxfInFields, so the record's other fields stay as the
            // table made them.
            AcDbDxfFiler filer(origin);
            // Opened for write only when it is not already, and closed only when opened here.
            bool wasOpen = current->isWriteEnabled();
            AcDbObject* opened = nullptr;
            if (!wasOpen && acdbOpenAcDbObject(opened, current->objectId(), AcDb::kForWrite) != Acad::eOk)
                Fail(DxfLineOf(g_, g_[r.begin]), "the block cannot be opened");
            current->dxfInFields(&filer);
            if (!wasOpen)
                current->close();
        } else if (r.kind == RecordKind::BlockEnd) {
            current = nullptr;
        } else if (r.kind == RecordKind::Entity && current != nullptr) {
            r.owner = current->objectId();
        }
    }
}

// For each entity: its tags are read, mended and filled, then it joins its parent or its block.
// parent holds the last 2D or 3D POLYLINE, or INSERT with a nonzero 66. The sub-entities after it
// join that parent until its SEQEND; any other entity clears it.
void Reader::FillEntities() {
    AcDbObjectId model = db_.modelSpaceId(), paper = db_.paperSpaceId();
    AcDbObject* parent = nullptr;
    for (auto& r : records_) {
        SpentUpTo(r);
        if (r.kind != RecordKind::Entity || r.object == nullptr)
            continue;
        DxfTagList& tags = tags_;
        values_->TagsInto(r, tags);
        MendEntity(r, tags);
        Fill(r, tags);
        // For POLYLINE, VERTEX, VERTEX, SEQEND, the polyline adopts all three, and the SEQEND
        // resets parent. A sub-entity with no parent joins a block below instead.
        if (r.subEntity && parent != nullptr) {
            Acad::ErrorStatus es = Acad::eNotApplicable;
            if (auto* p2 = AcDb2dPolyline::cast(parent))
                es = p2->adoptSubEntity(r.id);
            else if (auto* p3 = AcDb3dPolyline::cast(parent))
                es = p3->adoptSubEntity(r.id);
            else if (auto* ref = AcDbBlockReference::cast(parent))
                es = ref->adoptSubEntity(r.id);
            if (es != Acad::eOk)
                Fail(DxfLineOf(g_, g_[r.begin]),
                     "the " + Type(r) + " cannot join its owner: " + Acad::ErrorStatusName(es));
            r.owner = parent->objectId();
            if (TypeOf(r.begin) == "SEQEND")
                parent = nullptr;
            continue;
        }
        // Still null only outside any BLOCK, as FillBlocks gave owners to those inside.
        if (r.owner.isNull()) {
            // The ENTITIES section: the owner the entity names, else the space its 67 says.
            const DxfGroup* owner = FindOwner(r);
            AcDbObjectId named = owner != nullptr ? values_->Resolve(DxfValues::HandleValue(*owner)) : AcDbObjectId();
            if (AcDbBlockTableRecord::cast(PeekObject(named)) != nullptr)
                r.owner = named;
            else {
                const DxfGroup* space = Find(r, 67);
                // A 67 of 1 puts the entity in paper space; a 67 of 0, or none, puts it in model
                // space.
                r.owner = space != nullptr && values_->Integer(*space) != 0 ? paper : model;
            }
        }
        auto* block = AcDbBlockTableRecord::cast(PeekObject(r.owner));
        if (block == nullptr)
            Fail(DxfLineOf(g_, g_[r.begin]), "the drawing has no model space for the " + Type(r));
        bool wasOpen = block->isWriteEnabled();
        AcDbObject* opened = nullptr;
        if (!wasOpen && acdbOpenAcDbObject(opened, r.owner, AcDb::kForWrite) != Acad::eOk)
            Fail(DxfLineOf(g_, g_[r.begin]), "the block of the " + Type(r) + " cannot be opened");
        Acad::ErrorStatus es = block->adoptEntity(r.id);
        if (!wasOpen)
            block->close();
        if (es != Acad::eOk)
            Fail(DxfLineOf(g_, g_[r.begin]), "the " + Type(r) + " cannot join its block: " + Acad::ErrorStatusName(es));
        std::string_view type = TypeOf(r.begin);
        // A POLYLINE that became neither a 2D nor a 3D polyline takes no sub-entities. An INSERT
        // takes them only when its 66 is nonzero.
        bool complex = (type == "POLYLINE" && (AcDb2dPolyline::cast(r.object) || AcDb3dPolyline::cast(r.object))) ||
                       (type == "INSERT" && Find(r, 66) != nullptr && values_->Integer(*Find(r, 66)) != 0);
        parent = complex ? r.object : nullptr;
    }
}

// A vertex or end marker the file puts on no layer is on its owner's, as the end marker the
// host adds to a polyline the file left without one; any other entity is on layer "0". Owners
// come before their parts in the file.
void Reader::GiveEveryEntityALayer() {
    // Layer "0" is looked up once, for every entity without a layer.
    AcDbObjectId zero;
    AcDbSymbolTable::cast(PeekObject(layerTable_))->getAt("0", zero);
    for (auto& r : records_) {
        if (r.kind != RecordKind::Entity)
            continue;
        auto* entity = AcDbEntity::cast(r.object);
        if (entity == nullptr)
            continue;
        if (entity->layerId().isNull())
            SetLayer(entity, zero);
        // The owner's layer is set just above, before its parts take it. A part met later as its
        // own record already has a layer and is kept as it is.
        AcDbObjectIdArray subs;
        entity->subObjectIds(subs);
        for (const auto& id : subs)
            if (auto* sub = AcDbEntity::cast(PeekObject(id)); sub != nullptr && sub->layerId().isNull())
                SetLayer(sub, entity->layerId());
    }
}

void Reader::SetLayer(AcDbEntity* entity, AcDbObjectId layer) {
    Writable access(entity);
    if (entity->setLayer(layer, false) != Acad::eOk)
        Fail(0, "the drawing has no layer \"0\" for an entity without a layer");
}

// The owner reference: the first 330 outside the 102 brackets.
const DxfGroup* Reader::FindOwner(const Record& r) const {
    // bracket turns on at a 102 opening with '{' and off at its closing 102. For 102
    // {ACAD_REACTORS, 330 A, 102 }, 330 B, the owner is B.
    bool bracket = false;
    for (std::size_t k = r.begin + 1; k < r.end; ++k) {
        const DxfGroup& gr = g_[k];
        if (gr.code == 102) {
            bracket = !gr.value().empty() && gr.value()[0] == '{';
            continue;
        }
        // The search ends at the first subclass marker or extended data, so a 330 from there on is
        // never taken as the owner.
        if (gr.code == 100 || gr.code == 1001)
            return nullptr;
        if (gr.code == 330 && !bracket)
            return &gr;
    }
    return nullptr;
}

}  // namespace platform::cad::dxf_read
