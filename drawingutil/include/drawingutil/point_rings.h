// Point rings derived from curves: arcs approximated by points, rings offset, and their
// orientation.
#pragma once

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
int RoundLength(int n, Same same)
{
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
// RoundLength of a ring's vertices, with their bulges when one per vertex is given: vertices (and
// bulges) within a millionth of each other are the same.
int RingRoundLength(const AcGePoint2dArray& points, const AcGeDoubleArray* bulges = nullptr);
// How many times the vertices of exactly a closed lightweight or 2D polyline (the user's frame)
// go round their ring; 1 for anything else.
int CurveRingRounds(const ads_name entity);
// The list set to the entity's vertices as GetCurvePoints gives the user's frame, once round the
// ring that a closed polyline lists more than once.
bool GetRingPoints(const ads_name entity, AcGePoint2dArray& points);
