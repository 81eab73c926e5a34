/*
 * Collects segment pieces and rejects duplicates. Each end is snapped to a point cluster, and the
 * piece is keyed by its two clusters taken in cluster order. Pieces that share a key form a chain
 * through `next`, headed from byEnds_, and a new piece is refused when any chained bulge is within
 * kBulgeTolerance of its own. Ordered returns the stored segments sorted by that key and then by
 * bulge.
 */
#include "geometry/piece_set.h"

#include <algorithm>
#include <cmath>

#include "geometry/flat_key_map.h"

namespace geometry {

PieceSet::PieceSet() : clusters_(kPointTolerance), byEnds_(std::make_unique<FlatKeyMap>()) {}
PieceSet::~PieceSet() = default;

bool PieceSet::Insert(const TopoSegment& piece) {
    const uint32_t s = clusters_.Insert(piece.start);
    const uint32_t e = clusters_.Insert(piece.end);
    // When the end cluster comes first, the key is reversed and the bulge negated, so A to B with
    // bulge 0.5 collides with B to A with bulge -0.5. The stored segment still keeps the inserted
    // direction.
    const bool swap = clusters_.Before(e, s);
    Piece added;
    added.segment = {clusters_.Representative(s), clusters_.Representative(e), piece.bulge};
    added.low = swap ? e : s;
    added.high = swap ? s : e;
    added.canonicalBulge = swap ? -piece.bulge : piece.bulge;

    const uint64_t key = (static_cast<uint64_t>(added.low) << 32) | added.high;
    const uint32_t head = byEnds_->Find(key);
    for (uint32_t k = head; k != FlatKeyMap::kNone; k = pieces_[k].next) {
        if (std::fabs(pieces_[k].canonicalBulge - added.canonicalBulge) < kBulgeTolerance)
            return false;
    }
    added.next = head;
    byEnds_->Set(key, static_cast<uint32_t>(pieces_.size()));
    pieces_.push_back(added);
    return true;
}

std::vector<TopoSegment> PieceSet::Ordered() const {
    std::vector<uint32_t> order(pieces_.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Piece& p = pieces_[a];
        const Piece& q = pieces_[b];
        if (p.low != q.low)
            return clusters_.Before(p.low, q.low);
        if (p.high != q.high)
            return clusters_.Before(p.high, q.high);
        return p.canonicalBulge < q.canonicalBulge;
    });
    std::vector<TopoSegment> ordered;
    ordered.reserve(order.size());
    for (uint32_t i : order)
        ordered.push_back(pieces_[i].segment);
    return ordered;
}

}  // namespace geometry
