/*
 * Builds reference answers with the GEOS C API for the geometry tests: union shells, polygonized
 * faces, point location, segment and boundary meetings, distances, relation codes and overlay
 * results. Each public function opens its own GEOS context through Geos, and holds geometries in
 * Geom, whose deleter destroys them with that context's handle. Sequence turns points into
 * coordinate sequences and Points reads them back, while CollectShells keeps only exterior rings
 * from whatever GEOS returns. GeosOutlinesPerGroup chains the others: it groups intersecting
 * rings, polygonizes each group and unions the faces. Several GEOS failures are reported by
 * throwing std::runtime_error.
 */
#include "geos_reference.h"

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace geometry::testing {

namespace {

// printf-style handler given to GEOS for its messages; it forwards the arguments to vfprintf and
// adds the newline GEOS messages lack.
void Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// One context per instance. Geom locals declared after a Geos in the same scope are destroyed
// before it, since locals are destroyed in reverse order, so no geometry outlives its context.
class Geos {
public:
    Geos() : handle_(GEOS_init_r()) { GEOSContext_setErrorHandler_r(handle_, Report); }
    ~Geos() { GEOS_finish_r(handle_); }
    GEOSContextHandle_t get() const { return handle_; }

private:
    GEOSContextHandle_t handle_;
};

// Reentrant destroy needs the context, so each deleter carries the handle it was made with.
struct GeomDeleter {
    GEOSContextHandle_t handle;
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(handle, g); }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// Two-dimensional sequence with one entry per given point and no closing point added; the line or
// ring built from it takes ownership of it.
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const PointList& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
    for (unsigned i = 0; i < ring.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, ring[i].x, ring[i].y);
    return seq;
}

// The sequence belongs to the geometry and is only read here, not freed.
PointList Points(GEOSContextHandle_t h, const GEOSGeometry* ring) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(h, seq, &size);
    PointList points(size);
    for (unsigned i = 0; i < size; ++i)
        GEOSCoordSeq_getXY_r(h, seq, i, &points[i].x, &points[i].y);
    return points;
}

// Holes are dropped and empty polygons skipped; points and lines in a collection add nothing.
void CollectShells(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<PointList>& shells) {
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_POLYGON) {
        if (!GEOSisEmpty_r(h, g))
            shells.push_back(Points(h, GEOSGetExteriorRing_r(h, g)));
        return;
    }
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
            CollectShells(h, GEOSGetGeometryN_r(h, g, i), shells);
    }
}

}  // namespace

// Each ring must already end on its first point, since a linear ring must be closed. The raw
// polygons pass into the multipolygon, which owns them. Example: two unit squares sharing a side
// union into one shell of area 2.
std::vector<PointList> GeosUnionShells(const std::vector<PointList>& rings) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    std::vector<GEOSGeometry*> polygons;
    for (const PointList& ring : rings) {
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, Sequence(h, ring));
        polygons.push_back(GEOSGeom_createPolygon_r(h, shell, nullptr, 0));
    }
    Geom all(GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size())),
             GeomDeleter{h});
    Geom merged(GEOSUnaryUnion_r(h, all.get()), GeomDeleter{h});
    if (!merged)
        throw std::runtime_error("GEOS union failed");
    std::vector<PointList> shells;
    CollectShells(h, merged.get(), shells);
    return shells;
}

// Union-find over ring indexes; root halves the path by pointing each visited index at its
// grandparent.
std::vector<PointList> GeosOutlinesPerGroup(const std::vector<PointList>& rings) {
    std::vector<size_t> group(rings.size());
    for (size_t i = 0; i < group.size(); ++i)
        group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    {
        // Scoped so this context and its lines are gone before the per-group calls below open
        // their own contexts.
        Geos geos;
        GEOSContextHandle_t h = geos.get();
        std::vector<Geom> lines;
        for (const PointList& ring : rings)
            lines.emplace_back(GEOSGeom_createLineString_r(h, Sequence(h, ring)), GeomDeleter{h});
        for (size_t i = 0; i < rings.size(); ++i) {
            for (size_t j = i + 1; j < rings.size(); ++j) {
                // Rings whose lines merely touch at one point join a group, and grouping is
                // transitive: A and C share a group when both meet B.
                if (GEOSIntersects_r(h, lines[i].get(), lines[j].get()) == 1)
                    group[root(i)] = root(j);
            }
        }
    }
    std::vector<PointList> shells;
    // Only roots start a group. Polygonizing the members cuts them into cells; unioning the cells
    // and keeping shells fills gaps the group encloses, because holes are dropped.
    for (size_t g = 0; g < rings.size(); ++g) {
        if (root(g) != g)
            continue;
        std::vector<PointList> members;
        for (size_t i = 0; i < rings.size(); ++i) {
            if (root(i) == g)
                members.push_back(rings[i]);
        }
        for (PointList& shell : GeosUnionShells(GeosPolygonizeShells(members)))
            shells.push_back(std::move(shell));
    }
    return shells;
}

// Unary union of the lines nodes them at every crossing, so polygonize sees split edges. Each
// face's exterior ring is returned, holes not subtracted.
std::vector<PointList> GeosPolygonizeShells(const std::vector<PointList>& rings) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    std::vector<GEOSGeometry*> lines;
    for (const PointList& ring : rings)
        lines.push_back(GEOSGeom_createLineString_r(h, Sequence(h, ring)));
    Geom all(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())),
             GeomDeleter{h});
    Geom noded(GEOSUnaryUnion_r(h, all.get()), GeomDeleter{h});
    if (!noded)
        throw std::runtime_error("GEOS noding failed");
    const GEOSGeometry* input[] = {noded.get()};
    Geom faces(GEOSPolygonize_r(h, input, 1), GeomDeleter{h});
    if (!faces)
        throw std::runtime_error("GEOS polygonize failed");
    std::vector<PointList> shells;
    CollectShells(h, faces.get(), shells);
    return shells;
}

// The ring comes without its closing point. Returns 2 for an invalid polygon, -1 strictly inside,
// 0 on the boundary and 1 outside; contains excludes the boundary, so intersects-but-not-contains
// means on it.
int GeosPointLocation(const PointList& ring, const Point2d& p) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    PointList closed = ring;
    closed.push_back(ring.front());
    Geom polygon(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, Sequence(h, closed)), nullptr, 0),
                 GeomDeleter{h});
    if (GEOSisValid_r(h, polygon.get()) != 1)
        return 2;
    Geom point(GEOSGeom_createPointFromXY_r(h, p.x, p.y), GeomDeleter{h});
    if (GEOSContains_r(h, polygon.get(), point.get()) == 1)
        return -1;
    return GEOSIntersects_r(h, polygon.get(), point.get()) == 1 ? 0 : 1;
}

// Returns no point, the single crossing point, or the two ends of a collinear overlap, which GEOS
// gives as a line string.
PointList GeosSegmentIntersection(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom first(GEOSGeom_createLineString_r(h, Sequence(h, {a, b})), GeomDeleter{h});
    Geom second(GEOSGeom_createLineString_r(h, Sequence(h, {c, d})), GeomDeleter{h});
    Geom meet(GEOSIntersection_r(h, first.get(), second.get()), GeomDeleter{h});
    if (!meet)
        throw std::runtime_error("GEOS intersection failed");
    if (GEOSisEmpty_r(h, meet.get()))
        return {};
    PointList points;
    if (GEOSGeomTypeId_r(h, meet.get()) == GEOS_POINT) {
        Point2d p;
        GEOSGeomGetX_r(h, meet.get(), &p.x);
        GEOSGeomGetY_r(h, meet.get(), &p.y);
        return {p};
    }
    if (GEOSGeomTypeId_r(h, meet.get()) == GEOS_LINESTRING) {
        PointList line = Points(h, meet.get());
        return {line.front(), line.back()};
    }
    throw std::runtime_error("GEOS gave an unexpected segment intersection");
}

namespace {

// With closed set, the first point is appended, so a ring given without its closing point becomes
// a closed line.
Geom ClosedLine(GEOSContextHandle_t h, const PointList& ring, bool closed) {
    PointList line = ring;
    if (closed)
        line.push_back(ring.front());
    return Geom(GEOSGeom_createLineString_r(h, Sequence(h, line)), GeomDeleter{h});
}

// Expects the ring without its closing point and closes it here.
Geom Polygon(GEOSContextHandle_t h, const PointList& ring) {
    PointList closed = ring;
    closed.push_back(ring.front());
    return Geom(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, Sequence(h, closed)), nullptr, 0),
                GeomDeleter{h});
}

// Emptiness is checked first, so empty parts add nothing. Line stretches record only their two
// ends; collections are walked part by part.
void CollectMeeting(GEOSContextHandle_t h, const GEOSGeometry* g, GeosMeeting& meeting) {
    const int type = GEOSGeomTypeId_r(h, g);
    if (GEOSisEmpty_r(h, g))
        return;
    if (type == GEOS_POINT) {
        Point2d p;
        GEOSGeomGetX_r(h, g, &p.x);
        GEOSGeomGetY_r(h, g, &p.y);
        meeting.points.push_back(p);
    } else if (type == GEOS_LINESTRING) {
        const PointList line = Points(h, g);
        meeting.stretchEnds.push_back(line.front());
        meeting.stretchEnds.push_back(line.back());
    } else {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
            CollectMeeting(h, GEOSGetGeometryN_r(h, g, i), meeting);
    }
}

}  // namespace

// Both rings are lines, not areas, so only where their outlines meet is collected.
GeosMeeting GeosBoundaryMeeting(const PointList& ring1, const PointList& ring2) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom first = ClosedLine(h, ring1, true);
    Geom second = ClosedLine(h, ring2, true);
    Geom meet(GEOSIntersection_r(h, first.get(), second.get()), GeomDeleter{h});
    if (!meet)
        throw std::runtime_error("GEOS intersection failed");
    GeosMeeting meeting;
    CollectMeeting(h, meet.get(), meeting);
    return meeting;
}

// Distance to the line, not the area: a point inside a closed ring gets its distance to the
// boundary, not 0.
double GeosBoundaryDistance(const PointList& ring, bool closed, const Point2d& p) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom line = ClosedLine(h, ring, closed);
    Geom point(GEOSGeom_createPointFromXY_r(h, p.x, p.y), GeomDeleter{h});
    double distance = 0.0;
    if (GEOSDistance_r(h, line.get(), point.get(), &distance) != 1)
        throw std::runtime_error("GEOS distance failed");
    return distance;
}

namespace {

// The polygons GEOS's make-valid makes of a ring, without the lines it keeps of collapsed parts;
// empty when no area is left.
Geom Repaired(GEOSContextHandle_t h, const PointList& ring) {
    Geom polygon = Polygon(h, ring);
    Geom valid(GEOSMakeValid_r(h, polygon.get()), GeomDeleter{h});
    if (!valid)
        throw std::runtime_error("GEOS make-valid failed");
    // Parts are cloned because valid is destroyed on return; the clones pass to the returned Geom
    // or collection.
    std::vector<GEOSGeometry*> parts;
    auto collect = [&](auto&& self, const GEOSGeometry* g) -> void {
        const int type = GEOSGeomTypeId_r(h, g);
        if (type == GEOS_POLYGON && !GEOSisEmpty_r(h, g))
            parts.push_back(GEOSGeom_clone_r(h, g));
        if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION)
            for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
                self(self, GEOSGetGeometryN_r(h, g, i));
    };
    collect(collect, valid.get());
    if (parts.empty())
        return Geom(nullptr, GeomDeleter{h});
    if (parts.size() == 1)
        return Geom(parts[0], GeomDeleter{h});
    return Geom(GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())),
                GeomDeleter{h});
}

// Reads the DE-9IM matrix; entry 4 is boundary against boundary. Codes: 100 equal, -2 disjoint, -1
// touching only (interiors apart), 1 or 2 a within b, 11 or 12 a containing b (the smaller code
// when boundaries meet), 0 otherwise. Equality is tested first because equal rings also match the
// within pattern. Example: a small square strictly inside a large one gives 2.
int RelationCode(GEOSContextHandle_t h, const GEOSGeometry* a, const GEOSGeometry* b) {
    char* matrix = GEOSRelate_r(h, a, b);
    if (matrix == nullptr)
        throw std::runtime_error("GEOS relate failed");
    auto matches = [&](const char* pattern) { return GEOSRelatePatternMatch_r(h, matrix, pattern) == 1; };
    const bool boundaries = matrix[4] != 'F';
    int code = 0;
    if (matches("T*F**FFF*"))
        code = 100;
    else if (matches("FF*FF****"))
        code = -2;
    else if (matrix[0] == 'F')
        code = -1;
    else if (matches("T*F**F***"))
        code = boundaries ? 1 : 2;
    else if (matches("T*****FF*"))
        code = boundaries ? 11 : 12;
    // The matrix string is allocated by GEOS and must be freed through it.
    GEOSFree_r(h, matrix);
    return code;
}

}  // namespace

// Returns 1000 when either ring makes an invalid polygon, before any relation is computed.
int GeosRingRelation(const PointList& ring1, const PointList& ring2) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom a = Polygon(h, ring1);
    Geom b = Polygon(h, ring2);
    if (GEOSisValid_r(h, a.get()) != 1 || GEOSisValid_r(h, b.get()) != 1)
        return 1000;
    return RelationCode(h, a.get(), b.get());
}

GeosRepairedResult GeosRepairedRelation(const PointList& ring1, const PointList& ring2) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom a = Repaired(h, ring1);
    Geom b = Repaired(h, ring2);
    GeosRepairedResult result;
    // An empty repair on either side leaves the result as default-constructed.
    if (!a || !b)
        return result;
    result.relation = RelationCode(h, a.get(), b.get());
    Geom common(GEOSIntersection_r(h, a.get(), b.get()), GeomDeleter{h});
    if (!common)
        throw std::runtime_error("GEOS intersection failed");
    // Area of the common part of the two repaired shapes, alongside their relation code.
    GEOSArea_r(h, common.get(), &result.commonArea);
    return result;
}

}  // namespace geometry::testing

namespace geometry::testing {

// Operation 1 intersects, 2 unions, 3 takes ring2 from ring1, and any other value takes ring1 from
// ring2. Invalid input leaves valid false and the rest default.
GeosOverlayResult GeosOverlay(const PointList& ring1, const PointList& ring2, int operation) {
    Geos geos;
    GEOSContextHandle_t h = geos.get();
    Geom a = Polygon(h, ring1);
    Geom b = Polygon(h, ring2);
    GeosOverlayResult result;
    if (GEOSisValid_r(h, a.get()) != 1 || GEOSisValid_r(h, b.get()) != 1)
        return result;
    result.valid = true;
    GEOSGeometry* raw = nullptr;
    switch (operation) {
        case 1:
            raw = GEOSIntersection_r(h, a.get(), b.get());
            break;
        case 2:
            raw = GEOSUnion_r(h, a.get(), b.get());
            break;
        case 3:
            raw = GEOSDifference_r(h, a.get(), b.get());
            break;
        default:
            raw = GEOSDifference_r(h, b.get(), a.get());
            break;
    }
    Geom out(raw, GeomDeleter{h});
    if (!out)
        throw std::runtime_error("GEOS overlay failed");
    GEOSArea_r(h, out.get(), &result.area);
    const int type = GEOSGeomTypeId_r(h, out.get());
    // A single polygon counts as one geometry, so parts is 1 for it as well as for a one-member
    // collection.
    for (int i = 0; i < GEOSGetNumGeometries_r(h, out.get()); ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(h, out.get(), i);
        if (GEOSGeomTypeId_r(h, part) == GEOS_POLYGON && !GEOSisEmpty_r(h, part))
            ++result.parts;
    }
    // True only for a bare polygon result with no interior rings, not for a collection holding
    // one.
    result.onePolygonWithoutHoles =
        type == GEOS_POLYGON && result.parts == 1 && GEOSGetNumInteriorRings_r(h, out.get()) == 0;
    // Taken from the inputs, not from the overlay result, so it is the same for every operation.
    result.boundariesCross = GEOSOverlaps_r(h, a.get(), b.get()) == 1;
    return result;
}

}  // namespace geometry::testing
