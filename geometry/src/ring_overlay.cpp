/*
 * Intersects, unites or subtracts two closed rings whose sides may be arcs, given the points where
 * their boundaries cross. Both rings are oriented (the second clockwise for a difference), and
 * every crossing is inserted into both rings as a vertex. PieceChainer then cuts each ring into
 * pieces between crossing vertices and classifies each piece by a test point against both rings.
 * Each operation chooses which pieces to keep and how one continues another. Chain joins the kept
 * pieces end to start into closed rings and drops any below the area tolerance; otherwise the
 * outcome names one input through `copy`.
 */
#include "geometry/ring_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/bulge_polygon.h"
#include "geometry/bulge_polyline.h"
#include "geometry/point_in_arc_ring.h"
#include "geometry/retraced_rings.h"

namespace geometry {
namespace {

constexpr double kVertexTolerance = 0.001;
constexpr double kArcTolerance = 0.001;

// Compares straight-line distance against 0.001, with the boundary included.
bool Near(const Point2d& a, const Point2d& b) { return SquaredDistance(a, b) <= kVertexTolerance * kVertexTolerance; }

// Keeps the first vertex first and negates each bulge, since an arc run backwards bends to the
// other side. A, B, C with sides bA, bB, bC becomes A, C, B with sides −bC, −bB, −bA.
void Reverse(BulgeRing& ring) {
    const std::size_t n = ring.points.size();
    if (n < 2)
        return;
    BulgeRing reversed;
    reversed.points.reserve(n);
    reversed.bulges.reserve(n);
    // First vertex stays first; the side ending at old vertex k now starts there.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (n - k) % n;
        reversed.points.push_back(ring.points[i]);
        reversed.bulges.push_back(-ring.bulges[(i + n - 1) % n]);
    }
    ring = std::move(reversed);
}

// One ring's stretch from a crossing vertex to the next. inFirst and inSecond hold PointInRing
// codes (0 outside, 1 inside, 2 on the boundary), so a piece normally reads 2 for its own ring.
struct Piece {
    int source = 0;  // 0 the first ring, 1 the second
    std::size_t start = 0;
    std::size_t end = 0;
    Point2d test;
    int inFirst = 0;  // PointInRing codes of the test point
    int inSecond = 0;
};

class PieceChainer {
public:
    // rings_ points at two rings the caller owns, and they must outlive the chainer.
    PieceChainer(const BulgeRing* rings, double areaTolerance) : rings_(rings), tolerance_(areaTolerance) {}

    // Cuts both rings at the vertices that are crossing points; false when a ring has none.
    bool Cut(const PointList& crossings) {
        for (int source = 0; source < 2; ++source) {
            const BulgeRing& ring = rings_[source];
            std::vector<std::size_t> marks;
            for (std::size_t i = 0; i < ring.points.size(); ++i)
                if (IndexOfPoint(crossings, ring.points[i]) >= 0)
                    marks.push_back(i);
            if (marks.empty())
                return false;
            // A ring with a single mark gives one piece that runs from that vertex all the way
            // round to itself.
            for (std::size_t k = 0; k < marks.size(); ++k) {
                Piece piece;
                piece.source = source;
                piece.start = marks[k];
                piece.end = marks[(k + 1) % marks.size()];
                // The test point sits at parameter start + 0.5 (3.5 for a piece starting at vertex
                // 3), on the piece's first side and away from its crossing vertices.
                if (!PointAtPolylineParameter(ring.points, ring.bulges, static_cast<double>(piece.start) + 0.5, true,
                                              kArcTolerance, piece.test))
                    return false;
                piece.inFirst = PointInRing(rings_[0], piece.test);
                piece.inSecond = PointInRing(rings_[1], piece.test);
                // A negative code, meaning PointInArcRing rejected a ring, abandons the whole cut.
                if (piece.inFirst < 0 || piece.inSecond < 0)
                    return false;
                pieces_.push_back(piece);
            }
        }
        return true;
    }

    const std::vector<Piece>& Pieces() const { return pieces_; }
    const Point2d& StartOf(const Piece& p) const { return rings_[p.source].points[p.start]; }
    const Point2d& EndOf(const Piece& p) const { return rings_[p.source].points[p.end]; }

    // Chains rings: `starts` says which pieces may open a ring, `next` picks the piece that
    // continues one (or pieces_.size() for none). A ring that cannot close is dropped.
    template <typename Starts, typename Next>
    void Chain(Starts starts, Next next, OverlayOutcome& outcome) {
        // A chain that cannot close is dropped, but its pieces stay used and can neither open nor
        // join a later ring. Each step uses one more piece, so the loop runs at most
        // pieces_.size() steps.
        used_.assign(pieces_.size(), false);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            if (used_[i] || !starts(pieces_[i]))
                continue;
            std::vector<std::size_t> chain{i};
            used_[i] = true;
            const Point2d first = StartOf(pieces_[i]);
            for (;;) {
                const std::size_t last = chain.back();
                // This is checked before extending, so a piece that ends at its own start (the
                // one-mark case) closes alone.
                if (Near(EndOf(pieces_[last]), first)) {
                    EmitPieceChain(chain, outcome);
                    break;
                }
                const std::size_t j = next(last);
                if (j >= pieces_.size())
                    break;
                used_[j] = true;
                chain.push_back(j);
            }
        }
    }

    bool Used(std::size_t i) const { return used_[i]; }

    // The ring of the pieces in order: each piece's vertices from its start up to its end.
    BulgeRing RingOf(const std::vector<std::size_t>& chain) const {
        BulgeRing ring;
        for (std::size_t index : chain) {
            const Piece& piece = pieces_[index];
            const BulgeRing& source = rings_[piece.source];
            const std::size_t n = source.points.size();
            std::size_t k = piece.start;
            do {
                ring.points.push_back(source.points[k]);
                ring.bulges.push_back(source.bulges[k]);
                k = (k + 1) % n;
            } while (k != piece.end);
        }
        return ring;
    }

    // The ring of the chained pieces, kept when its area reaches the tolerance.
    bool EmitPieceChain(const std::vector<std::size_t>& chain, OverlayOutcome& outcome) const {
        BulgeRing ring = RingOf(chain);
        // The area is compared in absolute value, so clockwise rings from a difference also pass.
        if (std::fabs(SignedRingArea(ring)) < tolerance_)
            return false;
        outcome.rings.push_back(std::move(ring));
        return true;
    }

private:
    const BulgeRing* rings_;
    double tolerance_;
    std::vector<Piece> pieces_;
    std::vector<bool> used_;
};

// A vertex of `inner` that lies strictly inside `outer`.
bool SomeVertexInside(const BulgeRing& inner, const BulgeRing& outer) {
    for (const Point2d& p : inner.points)
        if (PointInRing(outer, p) == 1)
            return true;
    return false;
}

OverlayOutcome Intersection(PieceChainer& cut) {
    OverlayOutcome outcome;
    const std::vector<Piece>& pieces = cut.Pieces();
    auto noneOutside = [&](int source) {
        for (const Piece& p : pieces)
            if (p.source == source && (source == 0 ? p.inSecond : p.inFirst) == 0)
                return false;
        return true;
    };
    // Here every first-ring piece lies inside or on the second ring, so the first ring is the
    // whole answer. The next test is the mirror case.
    if (noneOutside(0)) {
        outcome.copy = 1;
        outcome.status = 1;
        outcome.result = 2;
        return outcome;
    }
    if (noneOutside(1)) {
        outcome.copy = 2;
        outcome.status = 2;
        outcome.result = 2;
        return outcome;
    }
    // Pieces inside or on both rings are kept, from either ring. The continuation is the
    // lowest-index unused kept piece that starts at the chain's end.
    auto keeps = [](const Piece& p) { return p.inFirst >= 1 && p.inSecond >= 1; };
    cut.Chain(
        keeps,
        [&](std::size_t last) {
            const Point2d& end = cut.EndOf(pieces[last]);
            for (std::size_t j = 0; j < pieces.size(); ++j)
                if (!cut.Used(j) && keeps(pieces[j]) && Near(cut.StartOf(pieces[j]), end))
                    return j;
            return pieces.size();
        },
        outcome);
    if (!outcome.rings.empty())
        outcome.status = 4;
    outcome.result = 1;
    return outcome;
}

OverlayOutcome Union(PieceChainer& cut) {
    OverlayOutcome outcome;
    const std::vector<Piece>& pieces = cut.Pieces();
    auto anyOutside = [&](int source) {
        for (const Piece& p : pieces)
            if (p.source == source && (p.inFirst == 0 || p.inSecond == 0))
                return true;
        return false;
    };
    // Here no first-ring piece lies outside the second, so the second ring covers the first and is
    // the answer.
    if (!anyOutside(0)) {
        outcome.copy = 2;
        outcome.status = 1;
        outcome.result = 2;
        return outcome;
    }
    if (!anyOutside(1)) {
        outcome.copy = 1;
        outcome.status = 2;
        outcome.result = 2;
        return outcome;
    }
    auto opens = [](const Piece& p) { return p.source == 0 && (p.inFirst == 0 || p.inSecond == 0); };
    // A piece continues a union when it lies outside either ring, or on both boundaries where the
    // rings run together.
    auto continues = [](const Piece& p) {
        return p.inFirst == 0 || p.inSecond == 0 || (p.inFirst == 2 && p.inSecond == 2);
    };
    const std::size_t m = pieces.size();
    cut.Chain(
        opens,
        [&](std::size_t last) {
            const Point2d& end = cut.EndOf(pieces[last]);
            // The other ring's piece first; only when none continues, the same ring's.
            for (bool other : {true, false})
                for (std::size_t k = 1; k <= m; ++k) {
                    const std::size_t j = (last + k) % m;
                    if (cut.Used(j) || !continues(pieces[j]))
                        continue;
                    if ((pieces[j].source != pieces[last].source) != other)
                        continue;
                    if (Near(cut.StartOf(pieces[j]), end))
                        return j;
                }
            return m;
        },
        outcome);
    if (!outcome.rings.empty())
        outcome.status = 4;
    outcome.result = 1;
    return outcome;
}

OverlayOutcome Difference(PieceChainer& cut) {
    OverlayOutcome outcome;
    const std::vector<Piece>& pieces = cut.Pieces();
    // A stretch both boundaries share bounds A minus B only where B lies on its far side: there
    // B, turned clockwise, runs along it the same way as A. A's piece stands for both.
    auto sameWayInSecond = [&](const Piece& p) {
        for (const Piece& q : pieces)
            if (q.source == 1 && Near(cut.StartOf(q), cut.StartOf(p)) && Near(cut.EndOf(q), cut.EndOf(p)))
                return true;
        return false;
    };
    // Otherwise a piece is kept when it is inside or on the first ring and not strictly inside the
    // second.
    auto keeps = [&](const Piece& p) {
        if (p.inFirst == 2 && p.inSecond == 2)
            return p.source == 0 && sameWayInSecond(p);
        return p.inFirst >= 1 && p.inSecond != 1;
    };
    const std::size_t m = pieces.size();
    // Rings open only at kept first-ring pieces. The continuation is the next kept piece after
    // last, wrapping, from either ring.
    cut.Chain([&](const Piece& p) { return p.source == 0 && keeps(p); },
              [&](std::size_t last) {
                  const Point2d& end = cut.EndOf(pieces[last]);
                  for (std::size_t k = 1; k <= m; ++k) {
                      const std::size_t j = (last + k) % m;
                      if (!cut.Used(j) && keeps(pieces[j]) && Near(cut.StartOf(pieces[j]), end))
                          return j;
                  }
                  return m;
              },
              outcome);
    outcome.result = 1;
    return outcome;
}

}  // namespace

// Adds a shoelace sum taken about the first vertex to one circular segment per arc side;
// counter-clockwise rings come out positive. For example, bulge 1 on a chord of length 2 gives
// theta = 4 atan 1 = π, half-chord 1, sine 1 and r = 1, so the segment is 1/2 (π − 0) = π/2, half
// the unit circle.
double SignedRingArea(const BulgeRing& ring) {
    const std::size_t n = ring.points.size();
    if (n < 2 || ring.bulges.size() != n)
        return 0.0;
    // About the first vertex, so that survey coordinates keep their digits.
    const Point2d origin = ring.points[0];
    double twice = 0.0;
    double arcs = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& s = ring.points[i];
        const Point2d& e = ring.points[(i + 1) % n];
        const double sx = s.x - origin.x, sy = s.y - origin.y, ex = e.x - origin.x, ey = e.y - origin.y;
        twice += sx * ey - ex * sy;
        const double b = ring.bulges[i];
        // Bulges below 0.001 in size, and NaN, count as straight and add only the chord term.
        if (!(std::fabs(b) >= kArcTolerance))
            continue;
        // The circular segment between chord and arc: r^2 / 2 (theta - sin theta), theta the
        // included angle; a positive bulge lies to the right of the chord and adds on a
        // counter-clockwise ring.
        const double theta = 4.0 * std::atan(std::fabs(b));
        const double halfChord = std::sqrt(SquaredDistance(s, e)) / 2.0;
        const double sine = std::sin(theta / 2.0);
        if (sine == 0.0)
            continue;
        const double r = halfChord / sine;
        arcs += (b > 0 ? 1.0 : -1.0) * r * r / 2.0 * (theta - std::sin(theta));
    }
    return twice / 2.0 + arcs;
}

// Prepares an input ring: near repeats collapse, a closing repeat of the first vertex goes, and
// retracing is removed. A two-vertex ring with an arc side is then split at that arc's middle into
// three vertices. Mismatched list sizes give an empty ring.
BulgeRing OverlayWorkingRing(const PointList& points, const DoubleList& bulges) {
    BulgeRing ring;
    if (points.size() != bulges.size())
        return ring;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each vertex is compared with the last kept one, so a run A, A', A'' collapses to A
        // carrying the bulge of A''.
        if (!ring.points.empty() && Near(points[i], ring.points.back())) {
            // The side that leaves the dropped repeat is the one the kept vertex now starts.
            ring.bulges.back() = bulges[i];
            continue;
        }
        ring.points.push_back(points[i]);
        ring.bulges.push_back(bulges[i]);
    }
    if (ring.points.size() > 1 && Near(ring.points.back(), ring.points.front())) {
        ring.points.pop_back();
        ring.bulges.pop_back();
    }
    RemoveRetracing(ring.points, ring.bulges, kVertexTolerance);
    if (ring.points.size() == 2) {
        // k picks side 0 when it is an arc and side 1 otherwise; a ring with two straight sides is
        // left as it is.
        const std::size_t k = std::fabs(ring.bulges[0]) >= kArcTolerance ? 0 : 1;
        Point2d middle;
        double first = 0.0, second = 0.0;
        if (std::fabs(ring.bulges[k]) >= kArcTolerance &&
            PointAtPolylineParameter(ring.points, ring.bulges, static_cast<double>(k) + 0.5, true, kArcTolerance,
                                     middle) &&
            SplitSegmentBulges(ring.points, ring.bulges, k, middle, kArcTolerance, first, second)) {
            ring.bulges[k] = first;
            ring.points.insert(ring.points.begin() + static_cast<std::ptrdiff_t>(k + 1), middle);
            ring.bulges.insert(ring.bulges.begin() + static_cast<std::ptrdiff_t>(k + 1), second);
        }
    }
    return ring;
}

void MakeCounterclockwise(BulgeRing& ring) {
    // A zero area leaves the ring unchanged.
    if (SignedRingArea(ring) < 0.0)
        Reverse(ring);
}

void MakeClockwise(BulgeRing& ring) {
    if (SignedRingArea(ring) > 0.0)
        Reverse(ring);
}

// Returns false, changing nothing, when p is already near a vertex, lies off the ring, or the
// split fails. The integer part of the parameter picks the side: t = 2.4 splits side 2 and inserts
// p at index 3.
bool AddCrossingVertex(BulgeRing& ring, const Point2d& p) {
    if (IndexOfPoint(ring.points, p) >= 0)
        return false;
    double t = 0.0;
    if (!PointParameterOnPolyline(ring.points, ring.bulges, p, true, kArcTolerance, t))
        return false;
    const std::size_t k = static_cast<std::size_t>(t);
    double first = 0.0, second = 0.0;
    if (!SplitSegmentBulges(ring.points, ring.bulges, k, p, kArcTolerance, first, second))
        return false;
    ring.bulges[k] = first;
    ring.points.insert(ring.points.begin() + static_cast<std::ptrdiff_t>(k + 1), p);
    ring.bulges.insert(ring.bulges.begin() + static_cast<std::ptrdiff_t>(k + 1), second);
    return true;
}

int IndexOfPoint(const PointList& points, const Point2d& p) {
    for (std::size_t i = 0; i < points.size(); ++i)
        if (Near(points[i], p))
            return static_cast<int>(i);
    return -1;
}

int PointInRing(const BulgeRing& ring, const Point2d& p) {
    // Recodes PointInArcRing's inside 1, on 0 and outside -1 as 1, 2 and 0, so a code of 1 or more
    // means inside or on.
    switch (PointInArcRing(ring.points, ring.bulges, p)) {
        case 1:
            return 1;
        case 0:
            return 2;
        case -1:
            return 0;
        // Its -2 (fewer than three vertices) and -3 (mismatched bulge count) both become -5.
        default:
            return -5;
    }
}

OverlayOutcome OverlayCrossingRings(OverlayOperation operation, BulgeRing first, BulgeRing second,
                                    const PointList& crossings, double areaTolerance) {
    OverlayOutcome outcome;
    // Fewer than three vertices in either ring, or no crossings, give an empty outcome.
    if (first.points.size() < 3 || second.points.size() < 3 || crossings.empty())
        return outcome;
    MakeCounterclockwise(first);
    if (operation == OverlayOperation::kDifference)
        MakeClockwise(second);
    else
        MakeCounterclockwise(second);
    // Each crossing goes into both rings so that Cut finds it as a vertex of each.
    for (const Point2d& p : crossings) {
        AddCrossingVertex(first, p);
        AddCrossingVertex(second, p);
    }
    if (operation == OverlayOperation::kDifference && crossings.size() == 1) {
        // Touching at one point: B cut out of A through it, or A gone inside B, or A untouched.
        const BulgeRing rings[2] = {first, second};
        PieceChainer cut(rings, areaTolerance);
        if (!cut.Cut(crossings))
            return outcome;
        if (SomeVertexInside(second, first)) {
            // Pieces 0 and 1 are the whole first ring and the whole clockwise second ring, joined
            // at the touching point into one ring.
            cut.EmitPieceChain({0, 1}, outcome);
            outcome.result = 2;
        } else if (SomeVertexInside(first, second)) {
            outcome.result = 1;
        } else {
            outcome.copy = 1;
            outcome.result = 1;
        }
        return outcome;
    }
    // The array lives until return, since the chainer points into it.
    const BulgeRing rings[2] = {std::move(first), std::move(second)};
    PieceChainer cut(rings, areaTolerance);
    if (!cut.Cut(crossings))
        return outcome;
    switch (operation) {
        case OverlayOperation::kIntersection:
            return Intersection(cut);
        case OverlayOperation::kUnion:
            return Union(cut);
        case OverlayOperation::kDifference:
            return Difference(cut);
    }
    return outcome;
}

}  // namespace geometry
