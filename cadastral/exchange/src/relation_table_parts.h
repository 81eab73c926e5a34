// The pieces the relation tables share: reading the features' attributes and kinds, one table's file
// and progress, and the parcels' lines and notes, read once for a whole export run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cadastral/dbf_table_writer.h"
#include "cadastral/exchange_package.h"
#include "cadastral/relation_tables.h"
#include "drawingutil/handle_keys.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "handle_table.h"
#include "platform/cad/ac_array.h"
#include "platform/cad/db_object.h"
#include "platform/cad/db_object_id.h"

namespace cadastral {
namespace relation_parts {

using Selection = drawingutil::SelectionSet;

// The attributes and kinds of the features the tables relate.
std::string Attribute(AcDbObjectId id, const char* application);
std::string Attribute(const AcDbObject& object, const char* application);
long LongAttribute(AcDbObjectId id, const char* application, int index = 0);
bool IsText(AcDbObjectId id);
bool IsPolylineOn(AcDbObjectId id, const char* layer);
bool ReadTextCode(AcDbObjectId id, std::string& code);
bool IsHouseCode(const std::string& code);
bool Outline(AcDbObjectId parcel, AcGePoint2dArray& points);

inline std::uint64_t Key(AcDbObjectId id) { return drawingutil::HandleKey(id.handle()); }

// One table of the package: its fields, its file and the progress meter over its main list.
class RelationTable {
public:
    RelationTable(const CRelationExport& context, const char* name, const DbfFieldDef* fields, int count)
        : context_(context), name_(name), fields_(fields), count_(count) {}
    RelationTable(const RelationTable&) = delete;
    RelationTable& operator=(const RelationTable&) = delete;
    ~RelationTable() {
        meter_.reset();
        writer.Close();
    }

    TableOutcome Create(int items) {
        std::vector<DbfFieldDescriptor> descriptors;
        try {
            descriptors.assign(static_cast<std::size_t>(count_), DbfFieldDescriptor{});
        } catch (const std::bad_alloc&) {
            return TableOutcome::Refused;
        }
        if (!BuildFieldDescriptors(descriptors.data(), fields_, count_))
            return TableOutcome::Refused;
        if (!writer.Create(context_.packageFolder + name_ + ".dbf", descriptors.data(), count_))
            return TableOutcome::Failed;
        const std::string label = std::string("\n正在输出") + name_;
        meter_.emplace(label.c_str(), std::max(items, 0));
        return TableOutcome::Written;
    }
    void Step(int item) {
        if (meter_)
            meter_->Step(item);
    }
    void Row(std::initializer_list<std::pair<const char*, std::string>> texts) {
        for (const auto& [field, text] : texts)
            writer.SetFieldByName(field, text);
        writer.WriteRecord(true);
    }
    TableOutcome Close() {
        meter_.reset();
        return writer.Close() ? TableOutcome::Written : TableOutcome::Failed;
    }

    DbfTableWriter writer;

private:
    const CRelationExport& context_;
    const char* name_;
    const DbfFieldDef* fields_;
    int count_;
    std::optional<drawingutil::ProgressScope> meter_;
};

// A boundary line of a parcel: the vertex that holds its codes, its first point and the piece of
// the outline it runs along (empty when no piece starts there).
struct ParcelLine {
    AcDbObjectId carrier;
    std::string code;  // its JZXDM
    AcGePoint2d start;
    AcGePoint2dArray piece;
};

}  // namespace relation_parts

// Three tables read the same parcels' lines and two the same parcels' notes, and nothing they do
// changes them.
struct ParcelLineCache {
    struct Entry {
        bool linesRead = false;
        bool read = false;
        bool whole = false;
        std::vector<relation_parts::ParcelLine> lines;
        bool notesRead = false;
        std::vector<AcDbObjectId> lineNotes;   // texts of the group coded as line notes, in its order
        std::vector<AcDbObjectId> otherNotes;  // its other coded texts but point labels, in its order
    };
    HandleTable<Entry> parcels;
    // The JZXDM of each line given a note, by the handle of the vertex that carries it.
    HandleTable<std::string> notedLineCodes;
};

namespace relation_parts {

// The parcel's lines and notes as read on the run's first request.
const std::vector<ParcelLine>* ReadParcelLines(CRelationExport& context, AcDbObjectId parcel,
                                               const BoundaryPointIndex& index, bool& whole);
const ParcelLineCache::Entry& ReadParcelNotes(CRelationExport& context, AcDbObjectId parcel);

}  // namespace relation_parts
}  // namespace cadastral
