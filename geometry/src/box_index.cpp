/*
 * Builds a static, bulk-loaded bounding-box tree over a list of boxes and reports which boxes
 * touch a query box. The constructor keeps indexes of boxes that are not empty and have finite
 * centres. It orders them by sort-tile-recursive packing and groups each run of kFanOut into a
 * leaf node. It then packs and groups the nodes of each level into the next, until one root is
 * left. A node refers to its children by first and count, indexing into order_ at level 0 and into
 * the level below otherwise, so a level's order must be final before its parents are built.
 */
#include "geometry/box_index.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

constexpr uint32_t kFanOut = 16;

double CentreX(const Extents& b) { return 0.5 * (b.min.x + b.max.x); }
double CentreY(const Extents& b) { return 0.5 * (b.min.y + b.max.y); }

// Sort-tile-recursive packing: vertical slices by centre x, each slice sorted by centre y, so
// that consecutive runs of kFanOut entries are compact tiles.
template <typename BoxOf>
void PackOrder(std::vector<uint32_t>& order, BoxOf boxOf) {
    // For n 1000 there are 63 leaves, so 8 slices of 128 entries, the last holding 104; sorting
    // each slice by y makes its consecutive 16-entry runs compact tiles.
    const size_t n = order.size();
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return CentreX(boxOf(a)) < CentreX(boxOf(b)); });
    const size_t leaves = (n + kFanOut - 1) / kFanOut;
    const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    // The lower bound of 1 keeps the step positive, so the loop always advances.
    const size_t perSlice = std::max<size_t>(1, slices) * kFanOut;
    for (size_t begin = 0; begin < n; begin += perSlice) {
        const size_t end = std::min(n, begin + perSlice);
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin), order.begin() + static_cast<std::ptrdiff_t>(end),
                  [&](uint32_t a, uint32_t b) { return CentreY(boxOf(a)) < CentreY(boxOf(b)); });
    }
}

}  // namespace

BoxIndex::BoxIndex(const std::vector<Extents>& boxes) : boxes_(boxes) {
    order_.reserve(boxes_.size());
    for (uint32_t i = 0; i < boxes_.size(); ++i) {
        if (!boxes_[i].IsEmpty())
            order_.push_back(i);
    }
    // With nothing indexed, levels_ stays empty, and Query returns at once.
    if (order_.empty())
        return;
    // NaN centres would break the sort's ordering; such boxes are never touched anyway.
    std::erase_if(order_,
                  [&](uint32_t i) { return !std::isfinite(CentreX(boxes_[i])) || !std::isfinite(CentreY(boxes_[i])); });
    if (order_.empty())
        return;
    PackOrder(order_, [&](uint32_t i) -> const Extents& { return boxes_[i]; });

    std::vector<Node> level;
    for (uint32_t begin = 0; begin < order_.size(); begin += kFanOut) {
        Node node;
        node.first = begin;
        // Only the last leaf can hold fewer than kFanOut entries.
        node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(order_.size()) - begin);
        for (uint32_t k = 0; k < node.count; ++k)
            node.box.Include(boxes_[order_[begin + k]]);
        level.push_back(node);
    }
    levels_.push_back(std::move(level));

    // Each pass makes ceil(size / kFanOut) parents, so the level count shrinks until a single root
    // remains.
    while (levels_.back().size() > 1) {
        const std::vector<Node>& below = levels_.back();
        std::vector<uint32_t> nodeOrder(below.size());
        for (uint32_t i = 0; i < nodeOrder.size(); ++i)
            nodeOrder[i] = i;
        PackOrder(nodeOrder, [&](uint32_t i) -> const Extents& { return below[i].box; });
        // Children of a parent must be consecutive, so reorder the level below by the packing.
        std::vector<Node> reordered;
        reordered.reserve(below.size());
        for (uint32_t i : nodeOrder)
            reordered.push_back(below[i]);
        // Reordering this level moves whole nodes, so their first and count still point correctly
        // into the level below; only the parents built next depend on the new order.
        levels_.back() = std::move(reordered);

        // This reference is taken again on each pass because push_back on levels_ can reallocate
        // and leave earlier references dangling.
        const std::vector<Node>& packed = levels_.back();
        std::vector<Node> upper;
        for (uint32_t begin = 0; begin < packed.size(); begin += kFanOut) {
            Node node;
            node.first = begin;
            node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(packed.size()) - begin);
            for (uint32_t k = 0; k < node.count; ++k)
                node.box.Include(packed[begin + k].box);
            upper.push_back(node);
        }
        levels_.push_back(std::move(upper));
    }
}

// Results are appended to out without clearing it, in traversal order; an item is reported once
// because each index sits in exactly one leaf.
void BoxIndex::Query(const Extents& query, std::vector<uint32_t>& out) const {
    if (levels_.empty() || query.IsEmpty())
        return;
    struct Entry {
        uint32_t level;
        uint32_t node;
    };
    std::vector<Entry> stack;
    // The search starts at the single node of the top level.
    stack.push_back({static_cast<uint32_t>(levels_.size() - 1), 0});
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        const Node& node = levels_[entry.level][entry.node];
        if (!ExtentsTouch(node.box, query))
            continue;
        if (entry.level == 0) {
            for (uint32_t k = 0; k < node.count; ++k) {
                const uint32_t item = order_[node.first + k];
                // A leaf's box only bounds its items, so each item's own box is tested again.
                if (ExtentsTouch(boxes_[item], query))
                    out.push_back(item);
            }
        } else {
            for (uint32_t k = 0; k < node.count; ++k)
                stack.push_back({entry.level - 1, node.first + k});
        }
    }
}

}  // namespace geometry
