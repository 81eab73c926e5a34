/*
 * Builds and searches a sorted index of boundary point label texts, and caches what each boundary
 * point's data yields. BuildLabelIndex collects the texts coded 301001, with their ids, into
 * labels_. FindLabel then binary-searches that index, so BuildLabelIndex must run before any
 * lookup. Per-point records live in records_ under a handle key; IsBoundaryPoint and ReadPoint
 * fill their parts once and hand back the cached values afterwards.
 */
#include "cadastral/parcel_integrity.h"

#include <algorithm>
#include <string>

#include "cadastral/entity_selection.h"
#include "cadastral/feature_picking.h"
#include "cadastral/region_selection.h"
#include "check_steps.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/handle_keys.h"
#include "entity_attributes.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_text.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"

namespace cadastral {
namespace {

using detail::EntityAttributes;
using detail::SelectionSet;

constexpr const char* kApp = "MIRET";

// Every null id maps to key 0 and so shares one record.
std::uint64_t Key(AcDbObjectId id) { return id.isNull() ? 0 : drawingutil::HandleKey(id.handle()); }

}  // namespace

void ParcelIntegrityChecker::BuildLabelIndex() {
    // When labelsGiven_ is set, labels_ is kept as it stands and only its emptiness is reported.
    if (labelsGiven_) {
        if (labels_.empty())
            acutPrintf("\n图上没有界址点注记");
        return;
    }
    labels_.clear();
    SelectionSet texts;
    // If the selection fails, the set is dropped and labels_ stays empty, which ends in the
    // warning below.
    if (SelectByFilter(texts.Fill(), "TEXT,JZP", "", false)) {
        const int length = texts.Length();
        for (int i = 0; i < length; ++i) {
            ads_name entity;
            AcDbObjectId id;
            if (!texts.At(i, entity, id))
                continue;
            std::string code, label;
            GetEntityCode(entity, code);
            // Texts whose code is not 301001, or that cannot be opened for reading, are skipped.
            if (code != "301001")
                continue;
            AcDbText* text = nullptr;
            if (acdbOpenObject(text, id, AcDb::kForRead) != Acad::eOk)
                continue;
            label = text->textStringConst();
            text->close();
            labels_.emplace_back(std::move(label), id);
        }
    } else {
        texts.Drop();
    }
    // Sorted once: equal labels keep their drawing order, the first of them is the one found.
    std::stable_sort(labels_.begin(), labels_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (labels_.empty())
        acutPrintf("\n图上没有界址点注记");
}

int ParcelIntegrityChecker::FindLabel(const std::string& label) const {
    // lower_bound on the sorted index lands on the first of equal labels. The result is its
    // position in labels_, or -1 when no entry equals the key exactly.
    auto it = std::lower_bound(labels_.begin(), labels_.end(), label,
                               [](const auto& entry, const std::string& key) { return entry.first < key; });
    if (it == labels_.end() || it->first != label)
        return -1;
    return static_cast<int>(it - labels_.begin());
}

ParcelIntegrityChecker::PointRecord& ParcelIntegrityChecker::RecordOf(AcDbObjectId id) { return records_[Key(id)]; }

bool ParcelIntegrityChecker::IsBoundaryPoint(PointRecord& record, const ads_name entity) {
    // The class test runs once per record; later calls return the stored answer.
    if (!record.boundaryPoint)
        record.boundaryPoint = detail::CodeOfClass(entity, "JZD");
    return *record.boundaryPoint;
}

const ParcelIntegrityChecker::PointRecord& ParcelIntegrityChecker::ReadPoint(const BoundaryPoint& point,
                                                                             const CheckGroup* pointTable) {
    PointRecord& record = *point.record;
    // The first call decides: missing fields are computed against that call's pointTable, and
    // later calls with another table get the same record back.
    if (record.dataRead)
        return record;
    record.dataRead = true;
    const EntityAttributes data(point.id);
    if (pointTable != nullptr)
        record.missing = MissingFields(data, pointTable);
    record.label.number = data.Item(kApp, kXDataLong, 2);
    // A JZDLX value starting with '2', such as "21", gives prefix "T"; otherwise the prefix is
    // MIRET string item 1, or "J" when that is empty.
    if (data.Item("JZDLX", kXDataString, 0).rfind('2', 0) == 0) {
        record.label.prefix = "T";
    } else {
        record.label.prefix = data.Item(kApp, kXDataString, 1);
        if (record.label.prefix.empty())
            record.label.prefix = "J";
    }
    return record;
}

}  // namespace cadastral
