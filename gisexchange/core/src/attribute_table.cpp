/*
 * Holds the records of a MapGIS table column by column and writes the rows of a key onto a drawing
 * entity as extended data. Columns are added first, then rows, then values through SetValue;
 * ArrangeColumns then puts the columns in template order and gives each its application. A key is
 * looked up through an index of the first column, built on demand; AddColumn, AddRow,
 * ArrangeColumns and a SetValue on column 0 drop it so the next lookup rebuilds it.
 */
#include "gisexchange/attribute_table.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "drawingutil/entity_xdata.h"
#include "drawingutil/host_objects.h"
#include "gisexchange/date_text.h"
#include "platform/cad/ads_entity.h"
#include "platform/text/gbk.h"

namespace gisexchange {
namespace {

// Kinds outside 0 to this value are neither set nor written.
constexpr int kDateKind = 4;

// Element i, or the fallback when the list is shorter, so suffix or kind lists shorter than the
// field names never index past their end.
template <typename T>
T At(const std::vector<T>& list, std::size_t i, T otherwise) {
    return i < list.size() ? list[i] : otherwise;
}

}  // namespace

void AttributeTable::AddColumn(std::string name, int kind) {
    AttributeColumn column;
    column.name = std::move(name);
    column.kind = kind;
    columns_.push_back(std::move(column));
    Changed();
}

void AttributeTable::AddRow() {
    // Without columns a row has nowhere to live, so rows_ stays as it was.
    if (columns_.empty())
        return;
    for (AttributeColumn& column : columns_)
        column.values.emplace_back();
    ++rows_;
    Changed();
}

void AttributeTable::SetValue(int row, int column, std::string_view text) {
    if (row < 0 || column < 0 || static_cast<std::size_t>(column) >= columns_.size())
        return;
    AttributeColumn& c = columns_[static_cast<std::size_t>(column)];
    // A column added after rows holds fewer values than rows_, so the row is checked against this
    // column's own size.
    if (static_cast<std::size_t>(row) >= c.values.size() || c.kind < 0 || c.kind > kDateKind)
        return;
    std::string& value = c.values[static_cast<std::size_t>(row)];
    if (c.kind == kDateKind) {
        std::optional<std::string> date = EightDigitDate(text);
        if (!date)
            return;
        value = std::move(*date);
    } else {
        value.assign(text);
    }
    // Only the key column feeds the index, so a change elsewhere keeps it.
    if (column == 0)
        Changed();
}

void AttributeTable::ArrangeColumns(const std::vector<std::string>& fieldNames,
                                    const std::vector<std::string>& suffixes, const std::vector<int>& kinds) {
    // Example: table "T_ROAD" gives prefix "ROAD_", and suffix "NAME" then gives application
    // "ROAD_NAME"; a name without "_" is used whole.
    const std::size_t underscore = platform::text::GbkFind(name_, '_');
    const std::string prefix = (underscore == std::string::npos ? name_ : name_.substr(underscore + 1)) + "_";
    std::vector<AttributeColumn> arranged;
    arranged.reserve(fieldNames.size());
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        const std::string& field = fieldNames[i];
        const AttributeColumn* old = nullptr;
        // The first column of that name is taken; a field listed twice gets two copies of it.
        for (const AttributeColumn& c : columns_)
            if (c.name == field) {
                old = &c;
                break;
            }
        AttributeColumn column;
        if (old != nullptr) {
            // The copy keeps the old kind and values; kinds is only read for new columns.
            column = *old;
            column.application = prefix + At(suffixes, i, std::string());
        } else {
            column.name = field;
            column.kind = At(kinds, i, 0);
            column.application = prefix + field;
            // One empty value per row, so the new column lines up with the existing rows.
            column.values.assign(static_cast<std::size_t>(rows_), std::string());
        }
        arranged.push_back(std::move(column));
    }
    columns_ = std::move(arranged);
    Changed();
}

const std::vector<int>* AttributeTable::RowsOfKey(const std::string& key) const {
    // front() needs at least one column; WriteRowAsXData checks for two before calling. Rows of a
    // duplicated key are collected in ascending order.
    if (!keyRows_) {
        keyRows_.emplace();
        const std::vector<std::string>& keys = columns_.front().values;
        for (std::size_t row = 0; row < keys.size(); ++row)
            (*keyRows_)[keys[row]].push_back(static_cast<int>(row));
    }
    auto it = keyRows_->find(key);
    return it == keyRows_->end() ? nullptr : &it->second;
}

void AttributeTable::WriteRowAsXData(const ads_name entity, const std::string& key) const {
    if (columns_.size() < 2 || entity == nullptr)
        return;
    AcDbObjectId id;
    if (!drawingutil::IdOfName(entity, id))
        return;
    const std::vector<int>* rows = RowsOfKey(key);
    if (rows == nullptr)
        return;
    // The key column is written too, as each column including column 0 is visited.
    for (int row : *rows) {
        for (const AttributeColumn& column : columns_) {
            // A column added after the rows has no value for them.
            if (column.kind < 0 || column.kind > kDateKind || static_cast<std::size_t>(row) >= column.values.size())
                continue;
            WriteEntityXData(id, column.application.c_str(), column.values[static_cast<std::size_t>(row)].c_str(),
                             column.kind, -1, false, true, false);
        }
    }
}

}  // namespace gisexchange
