// The reader of a DXF drawing: the groups of the file and what is made of its records, held while
// the passes of ReadDxf (dxf_reader.cpp) build the database. Its members are defined beside it by
// what they read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_header_variables.h"
#include "dxf_kept_parts.h"
#include "dxf_layout.h"
#include "dxf_values.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/dxf_groups.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_text_codec.h"

namespace platform::cad::dxf_read {

using Record = DxfRecord;
using RecordKind = DxfRecordKind;

// Write access to an object for one step: opened here unless the reader holds it open already.
class Writable {
public:
    explicit Writable(AcDbObject* object) : object_(object) {
        AcDbObject* opened = nullptr;
        if (!object->isWriteEnabled() && acdbOpenAcDbObject(opened, object->objectId(), AcDb::kForWrite) == Acad::eOk)
            opened_ = true;
    }
    ~Writable() {
        if (opened_)
            object_->close();
    }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    AcDbObject* object_;
    bool opened_ = false;
};

class Reader {
public:
    Reader(AcDbDatabase& db, std::vector<DxfGroup> groups, std::vector<std::string>& notes, const DxfTextSpent& spent)
        : db_(db), g_(std::move(groups)), notes_(notes), spent_(spent) {}

    void Run();
    void CloseAll();

private:
    [[noreturn]] static void Fail(int line, const std::string& what) { DxfFail(line, what); }

    // A record mended as it was read, as a host's audit mends it: one line each.
    void Note(int line, const std::string& what) { notes_.push_back("line " + std::to_string(line) + ": " + what); }
    const DxfGroup* Find(const Record& r, int code) const {
        for (std::size_t k = r.begin + 1; k < r.end; ++k)
            if (g_[k].code == code)
                return &g_[k];
        return nullptr;
    }
    long Flags(const Record& r) const {
        const DxfGroup* f = Find(r, 70);
        return f != nullptr ? static_cast<long>(values_->Integer(*f)) : 0;
    }
    std::string_view TypeOf(std::size_t i) const { return TrimDxfValue(g_[i].value()); }
    std::string Type(const Record& r) const { return std::string(TypeOf(r.begin)); }

    // The text before record r is spent, told a stretch at a time as a pass goes through the
    // records: a large drawing's text need not all be held while its objects are built.
    void SpentUpTo(const Record& r) {
        if (!spent_)
            return;
        std::string_view text = dxf_detail::groupText;
        auto at = static_cast<std::size_t>(g_[r.begin].value().data() - text.data());
        if (at < spentTo_ + kSpentStretch)
            return;
        spent_(text.substr(spentTo_, at - spentTo_));
        spentTo_ = at;
    }
    // The whole text spent, at the end of a pass.
    void SpentAll() {
        if (spent_)
            spent_(dxf_detail::groupText);
        spentTo_ = 0;
    }

    // dxf_read_header.cpp
    const DxfGroup* HeaderValue(const char* name, int code) const;
    void SetUpText();
    DxfUtf8 TextOfUtf8Version(std::string_view version, std::string_view codePage);
    void ApplyHeader();
    void KeepFileParts();
    void KeepGroup(DxfKeptPart& part, const DxfGroup& gr) const;
    std::optional<VariableValue> HeaderVariableValue(const DxfHeaderVariable& variable, const DxfGroup& group) const;
    AcGePoint3d HeaderPoint(const char* name, AcGePoint3d fallback) const;
    AcDbObjectId Named(AcDbObjectId tableId, const char* variable, int code);
    void ApplyCurrentSettings();

    // dxf_read_records.cpp
    void Add(Record& r, AcDbObject* object);
    AcDbObjectId* TableSlot(std::string_view name);
    static AcDbObject* NewTable(std::string_view name);
    static AcDbObject* NewRecord(std::string_view name);
    void CreateObjects();
    template <typename T>
    AcDbObjectId MakeRoot(AcDbObjectId& slot);
    void EnsureRoots();
    void Fill(Record& r, DxfTagList& tags);

    // dxf_read_tables.cpp
    AcDbSymbolTable* TableOf(std::string_view name);
    void FillTables();
    void KeepDimStyleTableHead();
    void FillTable(std::string_view table);
    void MendName(const Record& r, DxfTagList& tags);
    void NameModelSpaceByItsTrueName(const Record& r, DxfTagList& tags);
    void NameModelSpaceByItsEntities(const Record& r, DxfTagList& tags);
    const Record* FindEntitiesOwner();
    bool NamesItselfModelSpace(const Record& r) const;
    std::string_view TableNameOf(AcDbObjectId table) const;
    std::string Renamed(std::string_view table, std::string name) const;
    void FollowRenames(DxfTagList& tags) const;
    void AddNamedRecords();
    void AddNamedRecord(AcDbObjectId tableId, AcDbSymbolTableRecord* record, const DxfGroup& name, const char* what);
    AcDbObjectId AddRecordIfMissing(AcDbObjectId tableId, AcDbSymbolTableRecord* record, const char* name);
    void CloseTables();
    void EnsureDefaults();

    // dxf_read_entities.cpp
    void MendEntity(const Record& r, DxfTagList& tags);
    AcDbBlockTableRecord* BlockFor(const Record& begin);
    void FillBlocks();
    void FillEntities();
    void GiveEveryEntityALayer();
    void SetLayer(AcDbEntity* entity, AcDbObjectId layer);
    const DxfGroup* FindOwner(const Record& r) const;

    // dxf_read_objects.cpp
    const DxfGroup* FindInSubclass(const Record& r, std::string_view subclass, int code) const;
    void LeaveOutLayoutsWithoutRecords();
    int LeaveOutViewportsOf(std::uint64_t handle);
    void DropMissingGroupMembers(const Record& r, DxfTagList& tags);
    void FillObjects();

    // dxf_read_common_parts.cpp
    void ApplyCommonParts();
    bool LeaveOutMalformedXData(const Record& r, DxfTagList& xdata);
    std::size_t FirstXDataGroup(const Record& r) const;
    std::string XDataAppOf(const Record& r, std::size_t k) const;
    std::string TypeAndHandle(const Record& r) const;
    bool HasCommonParts(const Record& r) const;
    int XDataLine(const Record& r) const;

    AcDbDatabase& db_;
    std::vector<DxfGroup> g_;
    std::vector<std::string>& notes_;
    const DxfTextSpent& spent_;
    static constexpr std::size_t kSpentStretch = std::size_t{16} << 20;
    std::size_t spentTo_ = 0;
    // Records renamed on reading, by table: the upper-cased name read to the name given.
    std::map<std::string, std::map<std::string, std::string>> renamed_;
    std::vector<AcDbObject*> extraOpen_;
    // The block record taken as the model space for the entities it owns, once looked for.
    const DxfRecord* entitiesOwner_ = nullptr;
    bool entitiesOwnerFound_ = false;
    // The tags and extended data of the record being read, one list each for all records.
    DxfTagList tags_, xdata_;
    DxfLayout layout_;
    std::vector<DxfRecord>& records_ = layout_.records;
    std::unique_ptr<DxfValues> values_;
    AcDbObjectId blockTable_, layerTable_, linetypeTable_, styleTable_, appTable_, nod_;
    AcDbObjectId viewportTable_, dimStyleTable_, viewTable_, ucsTable_;
};

}  // namespace platform::cad::dxf_read
