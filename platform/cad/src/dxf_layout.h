// The layout of a DXF file: its sections cut into records (one per table, table entry, block
// marker, entity and object), each spanning the groups from its 0 group to the next, and where
// the header variables are.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cad/db_object_id.h"
#include "platform/cad/dxf_groups.h"

class AcDbObject;

namespace platform::cad {

// Why a file cannot be read; thrown and caught inside the reader only.
struct DxfFailure {
    std::string message;
};
[[noreturn]] void DxfFail(int line, const std::string& what);

enum class DxfRecordKind : std::uint8_t { Table, TableEntry, BlockBegin, BlockEnd, Entity, Object };

// Fifty-six bytes: a large drawing has millions of records, all held until its objects are built.
// A file has fewer than 2^32 groups, as it is read only below 4 GiB.
struct DxfRecord {
    DxfRecord(DxfRecordKind k, std::size_t b, std::size_t e, std::string_view t)
        : begin(static_cast<std::uint32_t>(b)), end(static_cast<std::uint32_t>(e)), table(t), kind(k) {}
    std::uint32_t begin;  // the 0 group
    std::uint32_t end;
    std::string_view table;  // for tables and their entries: the table's name
    // Filled by the reader:
    AcDbObjectId id;
    AcDbObject* object = nullptr;  // open for write while the file is read
    AcDbObjectId owner;            // the block or complex entity it belongs to
    DxfRecordKind kind;
    bool subEntity = false;
};

struct DxfLayout {
    std::vector<DxfRecord> records;
    std::map<std::string, std::size_t> header;  // variable name to the index of its 9 group
    bool sawEof = false;
    // The sections the reader does not read (ACDSDATA, THUMBNAILIMAGE...): the index of each one's
    // name group and of its ENDSEC.
    std::vector<std::pair<std::size_t, std::size_t>> otherSections;
};

// Cuts the groups into records. Throws DxfFailure naming the line of a group out of place.
void ParseDxfLayout(const std::vector<DxfGroup>& groups, DxfLayout& layout);

}  // namespace platform::cad
