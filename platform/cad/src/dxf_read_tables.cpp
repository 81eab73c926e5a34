// The tables of a drawing: their records filled, names the host refuses mended, the model space
// found, and the records the drawing names without defining them.

#include "dxf_reader_state.h"

#include <algorithm>
#include <unordered_set>

#include "dxf_audit.h"
#include "platform/cad/db_kept_symbol_records.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"

namespace platform::cad::dxf_read {

// Values of groups as the file wrote them.
using NamesSeen = std::unordered_set<std::string_view>;

AcDbSymbolTable* Reader::TableOf(std::string_view name) {
    AcDbObjectId* slot = TableSlot(name);
    return AcDbSymbolTable::cast(PeekObject(*slot));
}

void Reader::FillTables() {
    // Layers name linetypes, so linetypes go first whatever order the file has; the records
    // the file names without defining them are made before the layers that name them.
    for (const char* table : {"APPID", "LTYPE", "STYLE"})
        FillTable(table);
    AddNamedRecords();
    for (const char* table : {"LAYER", "BLOCK_RECORD", "VPORT", "DIMSTYLE", "VIEW", "UCS"})
        FillTable(table);
    KeepDimStyleTableHead();
}

// The dimension style table lists its styles in its own subclass; kept to be written as read.
void Reader::KeepDimStyleTableHead() {
    for (auto& r : records_) {
        if (r.kind != RecordKind::Table)
            continue;
        auto* table = AcDbDimStyleTable::cast(r.object);
        if (table == nullptr)
            continue;
        DxfTagList head;
        bool own = false;
        for (auto& tag : values_->Tags(r)) {
            if (tag.code == 100)
                own = tag.text == "AcDbDimStyleTable";
            else if (own)
                head.push_back(std::move(tag));
        }
        table->setHeadTags(std::move(head));
    }
}

void Reader::FillTable(std::string_view table) {
    for (auto& r : records_) {
        if (r.kind != RecordKind::TableEntry || r.object == nullptr || r.table != table)
            continue;
        auto* symbols = TableOf(r.table);
        DxfTagList& tags = tags_;
        values_->TagsInto(r, tags);
        if (table == "BLOCK_RECORD") {
            NameModelSpaceByItsTrueName(r, tags);
            NameModelSpaceByItsEntities(r, tags);
        }
        MendName(r, tags);
        FollowRenames(tags);
        Fill(r, tags);
        Acad::ErrorStatus es = symbols->adoptRecord(r.id);
        if (es != Acad::eOk)
            Fail(DxfLineOf(g_, g_[r.begin]), "the " + Type(r) + " cannot be listed: " + Acad::ErrorStatusName(es));
    }
}

// A record name the host refuses (a writer lost its letters to '?', or used '<' or '*') is
// kept as read where it goes back to a file unchanged; otherwise a layer, linetype or text
// style takes the name with those characters replaced, and the names referring to it follow.
void Reader::MendName(const Record& r, DxfTagList& tags) {
    auto name = std::find_if(tags.begin(), tags.end(), [](const DxfTag& t) { return t.code == 2; });
    auto* record = AcDbSymbolTableRecord::cast(r.object);
    if (name == tags.end() || record == nullptr)
        return;
    AcDbRegAppTableRecord probe;
    if (probe.setName(name->text.c_str()) != Acad::eInvalidSymbolTableName)
        return;
    std::string what = "the " + Type(r) + " name \"" + name->text + "\" holds characters the host refuses; ";
    if (NameSurvivesSaving(name->text)) {
        if (record->setNameAsRead(name->text.c_str()) == Acad::eOk)
            Note(DxfLineOf(g_, g_[r.begin]), what + "it is kept as read");
        return;
    }
    if (TableNameOf(*TableSlot(r.table)).empty())
        return;  // refused as it stands
    std::string mended = ReplaceRefusedCharacters(name->text);
    AcDbObjectId taken;
    for (int n = 2; TableOf(r.table)->getAt(mended.c_str(), taken, true) == Acad::eOk; ++n)
        mended = ReplaceRefusedCharacters(name->text) + "_" + std::to_string(n);
    renamed_[std::string(r.table)][platform::text::GbkToUpper(name->text)] = mended;
    Note(DxfLineOf(g_, g_[r.begin]), what + "it is renamed \"" + mended + "\"");
    name->text = mended;
}

// LibreDWG names the model space's block record "*U" in R2000 drawings and keeps its true
// name in the extended data of ACDBDYNAMICBLOCKTRUENAME2. Unless the drawing has a record of
// that name as well, the record is the model space.
void Reader::NameModelSpaceByItsTrueName(const Record& r, DxfTagList& tags) {
    auto name = std::find_if(tags.begin(), tags.end(), [](const DxfTag& t) { return t.code == 2; });
    if (name == tags.end() || !platform::text::GbkEqualNoCase(name->text, "*U"))
        return;
    bool trueName = false;
    for (std::size_t k = r.begin + 1; k + 1 < r.end && !trueName; ++k)
        trueName = g_[k].code == 1001 && TrimDxfValue(g_[k].value()) == "ACDBDYNAMICBLOCKTRUENAME2" &&
                   g_[k + 1].code == 1000 &&
                   platform::text::GbkEqualNoCase(values_->Text(g_[k + 1].value()), ACDB_MODEL_SPACE);
    if (!trueName)
        return;
    for (const auto& other : records_) {
        const DxfGroup* otherName =
            other.kind == RecordKind::TableEntry && other.table == "BLOCK_RECORD" ? Find(other, 2) : nullptr;
        if (otherName != nullptr &&
            platform::text::GbkEqualNoCase(values_->Text(TrimDxfValue(otherName->value())), ACDB_MODEL_SPACE))
            return;
    }
    name->text = ACDB_MODEL_SPACE;
    Note(DxfLineOf(g_, g_[r.begin]),
         "the BLOCK_RECORD \"*U\" is named \"*MODEL_SPACE\" in its extended data; it is taken as the model space");
}

// A drawing whose model space's block record another program renamed ("*U999") has its
// ENTITIES section's entities name that record as their owner. Without a record that is the
// model space, the one record they name is; where none can be, the line says why.
void Reader::NameModelSpaceByItsEntities(const Record& r, DxfTagList& tags) {
    if (!entitiesOwnerFound_) {
        entitiesOwner_ = FindEntitiesOwner();
        entitiesOwnerFound_ = true;
    }
    auto name = std::find_if(tags.begin(), tags.end(), [](const DxfTag& t) { return t.code == 2; });
    if (&r != entitiesOwner_ || name == tags.end())
        return;
    Note(DxfLineOf(g_, g_[r.begin]),
         "the BLOCK_RECORD \"" + name->text +
             "\" owns the entities of the ENTITIES section and the drawing has no model space; it is "
             "taken as the model space");
    name->text = ACDB_MODEL_SPACE;
}

// The block record the ENTITIES section's model-space entities name as their owner, when the
// drawing has no record that is the model space; null otherwise.
const Record* Reader::FindEntitiesOwner() {
    for (const auto& other : records_) {
        const DxfGroup* name =
            other.kind == RecordKind::TableEntry && other.table == "BLOCK_RECORD" ? Find(other, 2) : nullptr;
        if (name == nullptr)
            continue;
        std::string text = values_->Text(TrimDxfValue(name->value()));
        if (platform::text::GbkEqualNoCase(text, ACDB_MODEL_SPACE) ||
            (platform::text::GbkEqualNoCase(text, "*U") && NamesItselfModelSpace(other)))
            return nullptr;
    }
    // The block records by handle, and which of them are paper space.
    std::map<std::uint64_t, const Record*> blockRecords;
    for (const auto& other : records_)
        if (other.kind == RecordKind::TableEntry && other.table == "BLOCK_RECORD" && other.object != nullptr)
            blockRecords[other.id.handle().value()] = &other;
    auto isPaperSpace = [&](std::uint64_t handle) {
        auto it = blockRecords.find(handle);
        const DxfGroup* name = it != blockRecords.end() ? Find(*it->second, 2) : nullptr;
        std::string text = name != nullptr ? values_->Text(TrimDxfValue(name->value())) : std::string();
        return platform::text::GbkToUpper(text).rfind("*PAPER_SPACE", 0) == 0;
    };
    std::uint64_t owner = 0;
    const Record* first = nullptr;
    bool inBlock = false;
    for (const auto& entity : records_) {
        inBlock = entity.kind == RecordKind::BlockBegin || (inBlock && entity.kind != RecordKind::BlockEnd);
        if (entity.kind != RecordKind::Entity || inBlock || entity.subEntity || entity.object == nullptr)
            continue;
        const DxfGroup* space = Find(entity, 67);
        const DxfGroup* named = FindOwner(entity);
        if ((space != nullptr && values_->Integer(*space) != 0) || named == nullptr)
            continue;
        std::uint64_t handle = DxfValues::HandleValue(*named);
        if (handle == owner || isPaperSpace(handle))
            continue;
        if (owner == 0) {
            owner = handle;
            first = &entity;
        } else if (handle != owner) {
            Note(DxfLineOf(g_, g_[entity.begin]),
                 "the drawing has no model space, and the entities of its ENTITIES section name the block "
                 "records " +
                     AcDbHandle(owner).text() + " and " + AcDbHandle(handle).text() +
                     " as their owners; neither is taken as the model space, which is left empty");
            return nullptr;
        }
    }
    auto it = blockRecords.find(owner);
    const Record* record = it != blockRecords.end() ? it->second : nullptr;
    const DxfGroup* name = record != nullptr ? Find(*record, 2) : nullptr;
    if (name == nullptr)
        return nullptr;  // they go to the model space the reader makes, as entities without an owner do
    std::string text = values_->Text(TrimDxfValue(name->value()));
    for (const auto& insert : records_) {
        const DxfGroup* block =
            insert.kind == RecordKind::Entity && TypeOf(insert.begin) == "INSERT" ? Find(insert, 2) : nullptr;
        if (block != nullptr && platform::text::GbkEqualNoCase(values_->Text(TrimDxfValue(block->value())), text)) {
            Note(DxfLineOf(g_, g_[first->begin]),
                 "the drawing has no model space, and the entities of its ENTITIES section belong to the "
                 "block \"" +
                     text + "\", which is inserted at line " + std::to_string(DxfLineOf(g_, g_[insert.begin])) +
                     "; it is kept as a block, and the model space is left empty");
            return nullptr;
        }
    }
    return record;
}

// Whether a block record named "*U" names itself the model space in its extended data, as
// LibreDWG writes it.
bool Reader::NamesItselfModelSpace(const Record& r) const {
    for (std::size_t k = r.begin + 1; k + 1 < r.end; ++k)
        if (g_[k].code == 1001 && TrimDxfValue(g_[k].value()) == "ACDBDYNAMICBLOCKTRUENAME2" &&
            g_[k + 1].code == 1000 &&
            platform::text::GbkEqualNoCase(values_->Text(g_[k + 1].value()), ACDB_MODEL_SPACE))
            return true;
    return false;
}

// The tables whose renamed records the reader follows, by the name of the table.
std::string_view Reader::TableNameOf(AcDbObjectId table) const {
    if (table == layerTable_)
        return "LAYER";
    if (table == linetypeTable_)
        return "LTYPE";
    if (table == styleTable_)
        return "STYLE";
    return {};
}

std::string Reader::Renamed(std::string_view table, std::string name) const {
    if (renamed_.empty())
        return name;
    auto names = renamed_.find(std::string(table));
    if (names == renamed_.end())
        return name;
    auto it = names->second.find(platform::text::GbkToUpper(name));
    return it != names->second.end() ? it->second : name;
}

// Layer (8), linetype (6) and text style (7) names of a record after their records' renaming.
void Reader::FollowRenames(DxfTagList& tags) const {
    if (renamed_.empty())
        return;
    for (auto& tag : tags) {
        if (tag.code == 8)
            tag.text = Renamed("LAYER", std::move(tag.text));
        else if (tag.code == 6)
            tag.text = Renamed("LTYPE", std::move(tag.text));
        else if (tag.code == 7)
            tag.text = Renamed("STYLE", std::move(tag.text));
    }
}

// Files of simpler programs, and drawings cut down to their entities, name linetypes, text
// styles and applications without a table record: the host makes the record, as for layers.
void Reader::AddNamedRecords() {
    AddRecordIfMissing(linetypeTable_, new AcDbLinetypeTableRecord, "ByBlock");
    AddRecordIfMissing(linetypeTable_, new AcDbLinetypeTableRecord, "ByLayer");
    AddRecordIfMissing(linetypeTable_, new AcDbLinetypeTableRecord, "Continuous");
    // Most records name the same few: a name the table has had since, as the file wrote it, is
    // not looked up again (the tables only grow here).
    NamesSeen linetypes, styles, apps;
    for (const auto& r : records_) {
        SpentUpTo(r);
        bool entity = r.kind == RecordKind::Entity;
        if (entity && r.object == nullptr)
            continue;
        const DxfGroup* linetype = nullptr;
        const DxfGroup* style = nullptr;
        std::size_t firstApp = r.end;
        for (std::size_t k = r.begin + 1; k < r.end; ++k) {
            int code = g_[k].code;
            if (code == 6 && linetype == nullptr)
                linetype = &g_[k];
            else if (code == 7 && style == nullptr)
                style = &g_[k];
            else if (code == 1001 && firstApp == r.end)
                firstApp = k;
        }
        if (linetype != nullptr && (entity || (r.kind == RecordKind::TableEntry && r.table == "LAYER")) &&
            linetypes.insert(linetype->value()).second)
            AddNamedRecord(linetypeTable_, new AcDbLinetypeTableRecord, *linetype, "linetype");
        if (style != nullptr && entity && AcDbText::cast(r.object) != nullptr && styles.insert(style->value()).second) {
            auto* record = new AcDbTextStyleTableRecord;
            record->setFileName("txt");
            AddNamedRecord(styleTable_, record, *style, "text style");
        }
        // An xrecord's data may hold any group code; its reading decides what a 1001 is there.
        if (r.object == nullptr || TypeOf(r.begin) == "XRECORD")
            continue;
        for (std::size_t k = firstApp; k < r.end; ++k)
            if (g_[k].code == 1001 && apps.insert(g_[k].value()).second)
                AddNamedRecord(appTable_, new AcDbRegAppTableRecord, g_[k], "application");
    }
}

void Reader::AddNamedRecord(AcDbObjectId tableId, AcDbSymbolTableRecord* record, const DxfGroup& name,
                            const char* what) {
    std::string text = Renamed(TableNameOf(tableId), values_->Text(name.value()));
    if (AddRecordIfMissing(tableId, record, text.c_str()).isNull())
        Fail(DxfLineOf(g_, name), "the " + std::string(what) + " name \"" + text.substr(0, 80) + "\" is not valid");
}

AcDbObjectId Reader::AddRecordIfMissing(AcDbObjectId tableId, AcDbSymbolTableRecord* record, const char* name) {
    auto* table = AcDbSymbolTable::cast(PeekObject(tableId));
    AcDbObjectId id;
    if (table->getAt(name, id) == Acad::eOk) {
        delete record;
        return id;
    }
    if (record->setName(name) == Acad::eOk && table->add(id, record) == Acad::eOk) {
        extraOpen_.push_back(record);
    } else {
        delete record;
        id.setNull();
    }
    return id;
}

// Entities may name layers the file lacks; the host adds them, which needs the tables closed.
void Reader::CloseTables() {
    for (auto& r : records_)
        if (r.kind == RecordKind::Table && r.object != nullptr && r.object->isWriteEnabled())
            r.object->close();
    for (AcDbObject* o : extraOpen_)
        if (AcDbSymbolTable::cast(o) != nullptr && o->isWriteEnabled())
            o->close();
}

void Reader::EnsureDefaults() {
    // What every drawing of the host has, for files written by simpler programs.
    AddRecordIfMissing(layerTable_, new AcDbLayerTableRecord, "0");
    auto* style = new AcDbTextStyleTableRecord;
    style->setFileName("txt");
    AddRecordIfMissing(styleTable_, style, "Standard");
    AddRecordIfMissing(appTable_, new AcDbRegAppTableRecord, "ACAD");
    AddRecordIfMissing(blockTable_, new AcDbBlockTableRecord, ACDB_MODEL_SPACE);
    AddRecordIfMissing(blockTable_, new AcDbBlockTableRecord, ACDB_PAPER_SPACE);
}

}  // namespace platform::cad::dxf_read
