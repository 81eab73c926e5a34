/*
 * Keeps object ids in a vector ordered by handle key, with no null ids and no repeats, so lookups
 * can use binary search. BuildSortedIdSet sets up that order once. FindSortedId reports the
 * lower-bound position whether or not the id is present, and InsertSortedId inserts there so the
 * order holds. The entity-name overloads turn the name into an id first and stop if that fails.
 */
#include "gisexchange/sorted_ids.h"

#include <algorithm>

#include "drawingutil/handle_keys.h"
#include "drawingutil/host_objects.h"

namespace gisexchange {
namespace {

bool ByHandle(const AcDbObjectId& a, const AcDbObjectId& b) {
    return drawingutil::HandleKey(a.handle()) < drawingutil::HandleKey(b.handle());
}

}  // namespace

SortedIdSet BuildSortedIdSet(std::vector<AcDbObjectId> ids) {
    std::erase_if(ids, [](const AcDbObjectId& id) { return id.isNull(); });
    std::sort(ids.begin(), ids.end(), ByHandle);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool FindSortedId(const SortedIdSet& set, AcDbObjectId id, int& index) {
    auto at = std::lower_bound(set.begin(), set.end(), id, ByHandle);
    // The index is the insertion point even on a miss: keys 1, 3, 5 searched for 4 give index 2.
    index = static_cast<int>(at - set.begin());
    return at != set.end() && *at == id;
}

bool FindSortedId(const SortedIdSet& set, const ads_name entity, int& index) {
    AcDbObjectId id;
    if (!drawingutil::IdOfName(entity, id)) {
        index = 0;
        return false;
    }
    return FindSortedId(set, id, index);
}

void InsertSortedId(SortedIdSet& set, AcDbObjectId id) {
    int index = 0;
    if (id.isNull() || FindSortedId(set, id, index))
        return;
    set.insert(set.begin() + index, id);
}

void InsertSortedId(SortedIdSet& set, const ads_name entity) {
    AcDbObjectId id;
    if (drawingutil::IdOfName(entity, id))
        InsertSortedId(set, id);
}

}  // namespace gisexchange
