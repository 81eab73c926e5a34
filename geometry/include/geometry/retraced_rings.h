#pragma once
// A closed ring's vertex list as the outline it draws, when the list runs over part of it twice.
#include "geometry/point2d.h"

namespace geometry {

// Drops what a ring's vertex list (points with a bulge per vertex, implicitly closed, repeats of
// the next vertex already dropped) draws twice over: a spike that runs out and comes straight back
// along itself has no width and goes, its tip and its return; a list that goes round the same ring
// two or more times keeps one round. Points within `tolerance` of each other coincide. A list that
// draws nothing twice stays as it is; one that is all spike is emptied. True when anything went.
bool RemoveRetracing(PointList& points, DoubleList& bulges, double tolerance);

}  // namespace geometry
