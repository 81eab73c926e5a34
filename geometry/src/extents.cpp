/*
 * Grows an axis-aligned box by points, by other boxes and by a margin. An empty box takes the
 * first point it receives as both corners. An empty box stays empty under Expand, and including an
 * empty box changes nothing.
 */
#include "geometry/extents.h"

#include <algorithm>

namespace geometry {

void Extents::Include(const Point2d& p) {
    // An empty box's corners hold no bounds, so they are replaced rather than compared.
    if (IsEmpty()) {
        min = max = p;
        return;
    }
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
}

void Extents::Include(const Extents& other) {
    if (other.IsEmpty())
        return;
    // Including both corners of a box covers all of it.
    Include(other.min);
    Include(other.max);
}

void Extents::Expand(double margin) {
    if (IsEmpty())
        return;
    min.x -= margin;
    min.y -= margin;
    max.x += margin;
    max.y += margin;
}

Extents PointsExtents(const PointList& points) {
    Extents box;
    for (const Point2d& p : points)
        box.Include(p);
    return box;
}

}  // namespace geometry
