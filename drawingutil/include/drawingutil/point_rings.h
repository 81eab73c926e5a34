// Point rings derived from curves: arcs approximated by points, rings offset, and their
// orientation.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/cad/ac_array.h"
#include "platform/cad/resbuf.h"

// Appends the entity's vertices (the displayed curve of a 2D polyline) with every arc segment
// whose bulge exceeds 0.001 in magnitude replaced by points on the arc, spaced at most `step`
// degrees apart; a closed curve ends with its first point again. False when the vertices cannot
// be read (arcs, splines and the like) or the step is not above 0.
bool ApproximateCurveArcs(const ads_name entity, AcGePoint2dArray& points, double step);
// Appends the points strictly between a and b on the arc of the bulge, as ApproximateCurveArcs
// places them; nothing for a span it takes as straight, or a step that is not above 0.
void AppendArcPoints(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double step, AcGePoint2dArray& points);
// Appends the points moved by `distance` to the right of the direction of travel (a closed ring
// when `closed` is 1); the host's offset decides the corners. False for fewer than 2 points, a
// distance of 0, or a ring the host cannot offset.
bool OffsetPointRing(const AcGePoint2dArray& points, double distance, int closed, AcGePoint2dArray& result);
// True when the ring runs clockwise or encloses no area (an empty list included).
bool IsRingClockwise(const AcGePoint2dArray& points);

// The length of one round of a closed list of n items that goes round the same ring more than
// once: the least m dividing n for which item i is the same as item i + m throughout; n for a
// list that goes round once.
template <typename Same>
int RoundLength(int n, Same same) {
    for (int m = 1; m <= n / 2; ++m) {
        if (n % m != 0)
            continue;
        bool repeats = true;
        for (int i = 0; repeats && i + m < n; ++i)
            repeats = same(i, i + m);
        if (repeats)
            return m;
    }
    return n;
}

// How the vertices of a ring go round it. Sides of no length (a vertex listed twice in a row, or
// the first again at the end) are left aside; the sides that remain may list the same ring, their
// vertices and bulges alike, whole times over.
struct RingRounds {
    // How many times the vertices go round their ring: 1 for a ring listed once and for anything
    // that is no ring; 0 when the ring, once round, encloses a part of the plane more than once or
    // parts of it both ways round: the area it encloses cannot be told then.
    int rounds = 1;
    // With rounds above 1, per vertex the vertex of the first round whose side (to the next
    // vertex) its side repeats, itself on the first round, and -1 for a side of no length; empty
    // otherwise.
    std::vector<int> sideOf;

    // Whether the vertex starts a side of the ring once round: every vertex unless the ring is
    // listed more than once.
    bool IsFirstRound(int vertex) const { return sideOf.empty() || sideOf[static_cast<std::size_t>(vertex)] == vertex; }
};
// The rounds of a ring given by its vertices, with one bulge per vertex when given (straight sides
// otherwise): a closed list, or an open one whose last vertex repeats its first. Vertices and
// bulges within a millionth of each other are the same. Parts enclosed other than once are looked
// for only when asked, and count from a thousandth of a square unit.
RingRounds ReadRingRounds(const AcGePoint2dArray& points, const AcGeDoubleArray* bulges, bool closed,
                          bool lookForOverlaps = true);
// ReadRingRounds of exactly a lightweight or 2D polyline (the user's frame), its overlaps looked
// for when asked unless its sides are fitted; rounds 1 for anything else.
RingRounds CurveRingRounds(const ads_name entity, bool lookForOverlaps = true);
// The list set to the entity's vertices as GetCurvePoints gives the user's frame, once round the
// ring that a polyline lists more than once: without the sides of no length, and for an open
// polyline ending on its first vertex again.
bool GetRingPoints(const ads_name entity, AcGePoint2dArray& points);
