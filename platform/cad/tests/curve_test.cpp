/*
 * Exercises the curve classes (bulged polylines, lines, circles, arcs, ellipses and splines) on
 * parameters, points, distances, areas, extents, offsets, splits and intersections, against values
 * worked by hand. Many cases repeat at survey-sized coordinates near (3400000, 500000), where
 * precision loss would first show. Small helpers build a polyline from (x, y, bulge) triples and
 * free the heap curves that split and offset calls hand back. Later tests compare a polyline's
 * answers with those of the CurvePath built from it. They also check that after each edit a
 * polyline answers as a polyline rebuilt from its vertices would, while a clone keeps its earlier
 * answers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/cad/curve_path.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_arc.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_ellipse.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_spline.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Each triple is x, y and the bulge of the segment that starts at that vertex. dx and dy shift
// every vertex, so one shape can be tried both near the origin and at survey coordinates. Vertices
// go in at indices 0, 1, 2 and so on, in list order.
AcDbPolyline Pline(std::initializer_list<std::array<double, 3>> vertices, bool closed, double dx = 0, double dy = 0) {
    AcDbPolyline p;
    unsigned i = 0;
    for (const auto& v : vertices)
        p.addVertexAt(i++, AcGePoint2d(v[0] + dx, v[1] + dy), v[2]);
    p.setClosed(closed);
    return p;
}

// Split and offset calls return heap-allocated curves that the caller owns. Each one is deleted
// through AcDbCurve, and the array is emptied so it can be passed to the next call.
void DeleteAll(AcDbVoidPtrArray& curves) {
    for (void* c : curves)
        delete static_cast<AcDbCurve*>(c);
    curves.removeAll();
}

TEST(CadCurves, BulgeArcsAgainstHandComputedValues) {
    // From (0,0) to (2,0) with bulge 1: the lower half circle of radius 1 around (1,0).
    for (double dx : {0.0, 3400000.0}) {
        // The two runs use origins (0,0) and (3400000, 500000), so the same expected values check
        // precision far from the origin.
        double dy = dx == 0 ? 0 : 500000.0;
        AcDbPolyline p = Pline({{0, 0, 1}, {2, 0, 0}}, false, dx, dy);
        double endParam = 0, dist = 0, param = 0, area = 0;
        AcGePoint3d point;
        ASSERT_EQ(p.getEndParam(endParam), Acad::eOk);
        // Two vertices on an open polyline make one segment, so the parameter runs from 0 to 1.
        EXPECT_EQ(endParam, 1);
        // A positive bulge from (0,0) to (2,0) swings below the chord, so the point at parameter
        // 0.5 is the arc's lowest point, (1,-1) before the shift.
        ASSERT_EQ(p.getPointAtParam(0.5, point), Acad::eOk);
        EXPECT_NEAR(point.x, dx + 1, 1e-9);
        EXPECT_NEAR(point.y, dy - 1, 1e-9);
        ASSERT_EQ(p.getDistAtParam(1, dist), Acad::eOk);
        EXPECT_NEAR(dist, kPi, 1e-9);
        // The point is (1+√½, −√½) before the shift, at angle −π/4 about the centre (1,0). The arc
        // sweeps from angle −π to 0, so −π/4 lies three quarters of the way along, which gives
        // parameter 0.75.
        ASSERT_EQ(
            p.getParamAtPoint(AcGePoint3d(dx + 1 + std::cos(-kPi / 4 + kPi) * -1, dy + std::sin(-kPi / 4), 0), param),
            Acad::eOk);
        EXPECT_NEAR(param, 0.75, 1e-9);
        // Off the curve by a millimetre, or on the wrong half: no parameter.
        EXPECT_EQ(p.getParamAtPoint(AcGePoint3d(dx + 1, dy - 1.001, 0), param), Acad::eInvalidInput);
        EXPECT_EQ(p.getParamAtPoint(AcGePoint3d(dx + 1, dy + 1, 0), param), Acad::eInvalidInput);
        ASSERT_EQ(p.getClosestPointTo(AcGePoint3d(dx + 1, dy - 5, 0), point), Acad::eOk);
        EXPECT_NEAR(point.y, dy - 1, 1e-9);
        // An open polyline's area is the region closed off by its chord, here half the unit disc,
        // π/2.
        ASSERT_EQ(p.getArea(area), Acad::eOk);
        EXPECT_NEAR(area, kPi / 2, 1e-6);
        AcDbExtents ext;
        ASSERT_EQ(p.getGeomExtents(ext), Acad::eOk);
        // The lower bound comes from the arc's lowest point, not from the vertices, which both lie
        // at y = 0.
        EXPECT_NEAR(ext.minPoint().y, dy - 1, 1e-9);
        EXPECT_NEAR(ext.maxPoint().y, dy, 1e-9);
    }
}

TEST(CadCurves, SurveySizedSquareAreaParamsAndClosure) {
    const double x0 = 3400000, y0 = 500000;
    AcDbPolyline sq = Pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, true, x0, y0);
    double area = 0, param = 0, end = 0, dist = 0;
    ASSERT_EQ(sq.getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 10000, 1e-6);
    EXPECT_TRUE(sq.isClosed());
    sq.getEndParam(end);
    // Closing adds a fourth segment back to the first vertex, so the end parameter is 4 rather
    // than 3.
    EXPECT_EQ(end, 4);
    ASSERT_EQ(sq.getParamAtPoint(AcGePoint3d(x0 + 50, y0, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 0.5, 1e-9);
    ASSERT_EQ(sq.getParamAtPoint(AcGePoint3d(x0, y0, 0), param), Acad::eOk);
    EXPECT_EQ(param, 0);  // the closing vertex is the start
    // A point 0.0001 off the bottom edge is already outside the distance that getParamAtPoint
    // accepts, even at these coordinates.
    EXPECT_EQ(sq.getParamAtPoint(AcGePoint3d(x0 + 50, y0 + 0.0001, 0), param), Acad::eInvalidInput);
    // Parameter 2.5 is two full sides plus half a side: 100 + 100 + 50 = 250.
    ASSERT_EQ(sq.getDistAtParam(2.5, dist), Acad::eOk);
    EXPECT_NEAR(dist, 250, 1e-9);
    AcGePoint3d beyond;
    // A parameter past the end value of 4 is refused rather than wrapped round the closed loop.
    EXPECT_EQ(sq.getPointAtParam(4.5, beyond), Acad::eInvalidInput);
}

TEST(CadCurves, LinesCirclesAndArcsUseTheHostsParameters) {
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    double end = 0, param = 0;
    line.getEndParam(end);
    // A line's parameter is the distance along it, so the line from (0,0) to (3,4) ends at
    // parameter 5.
    EXPECT_EQ(end, 5);
    AcDbCircle circle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2);
    ASSERT_EQ(circle.getParamAtPoint(AcGePoint3d(1, 3, 0), param), Acad::eOk);
    // A circle's parameter is the angle from its x axis. The point (1,3) lies straight above the
    // centre (1,1), so its parameter is π/2.
    EXPECT_NEAR(param, kPi / 2, 1e-12);
    double area = 0;
    circle.getArea(area);
    EXPECT_NEAR(area, 4 * kPi, 1e-9);
    // The sweep runs from 3π/2 to π/2 counter-clockwise through angle 0. The end parameter is
    // raised by 2π to 5π/2, so the parameter keeps increasing along the arc.
    AcDbArc arc(AcGePoint3d(0, 0, 0), 1, 3 * kPi / 2, kPi / 2);  // crosses angle 0
    double start = 0;
    arc.getStartParam(start);
    arc.getEndParam(end);
    EXPECT_NEAR(start, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(end, 5 * kPi / 2, 1e-12);
    // Angle 0 lies on the arc after the wrap, so (1,0) reports 2π, not 0.
    ASSERT_EQ(arc.getParamAtPoint(AcGePoint3d(1, 0, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 2 * kPi, 1e-12);
    // (-1,0) at angle π falls in the gap between the end and start angles.
    EXPECT_EQ(arc.getParamAtPoint(AcGePoint3d(-1, 0, 0), param), Acad::eInvalidInput);
    // The major axis (2,0) with ratio 0.5 gives a minor semi-axis of 1. At parameter π/2 the point
    // lies on the minor axis, at y = 1.
    AcDbEllipse ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5);
    AcGePoint3d p;
    ASSERT_EQ(ellipse.getPointAtParam(kPi / 2, p), Acad::eOk);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_TRUE(ellipse.isClosed());
    AcGePoint3dArray cps;
    cps.append(AcGePoint3d(0, 0, 0));
    cps.append(AcGePoint3d(1, 2, 0));
    cps.append(AcGePoint3d(2, 0, 0));
    // The expected point at 0.5 is 0.25·P0 + 0.5·P1 + 0.25·P2 = (1, 1).
    AcDbSpline spline(2, false, false, false, cps, AcGeDoubleArray(), AcGeDoubleArray());
    ASSERT_EQ(spline.getPointAtParam(0.5, p), Acad::eOk);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);  // a quadratic Bezier's midpoint
}

TEST(CadCurves, EntitiesWithADownwardNormalLieMirroredInTheWorld) {
    // Their own x axis points to world -x: (x, y, z) is (-x, y, -z) in the world.
    AcDbArc arc(AcGePoint3d(5, 0, 2), AcGeVector3d(0, 0, -1), 1, 0, kPi / 2);
    AcGePoint3d start, end, mid;
    arc.getStartPoint(start);
    arc.getEndPoint(end);
    arc.getPointAtParam(kPi / 4, mid);
    // The centre (5,0,2) maps to (-5,0,-2) in the world. The start at angle 0 is (6,0,2) in the
    // arc's own coordinates, which is (-6,0,-2) in the world, and the end at π/2 is (-5,1,-2).
    EXPECT_NEAR(start.x, -6, 1e-12);
    EXPECT_NEAR(start.z, -2, 1e-12);
    EXPECT_NEAR(end.x, -5, 1e-12);
    EXPECT_NEAR(end.y, 1, 1e-12);
    EXPECT_NEAR(mid.x, -5 - std::sqrt(0.5), 1e-12);
    double param = 0;
    ASSERT_EQ(arc.getParamAtPoint(mid, param), Acad::eOk);
    EXPECT_NEAR(param, kPi / 4, 1e-12);
    AcDbPolyline p = Pline({{0, 0, 1}, {2, 0, 0}}, false);
    p.setNormal(AcGeVector3d(0, 0, -1));
    AcGePoint3d q;
    // Bulge 1 puts the midpoint at (1,-1) in the polyline's own coordinates. With the downward
    // normal only x flips, giving (-1,-1) in the world.
    p.getPointAtParam(0.5, q);
    EXPECT_NEAR(q.x, -1, 1e-12);
    EXPECT_NEAR(q.y, -1, 1e-12);
    AcDbLine cross(AcGePoint3d(-1, -5, 0), AcGePoint3d(-1, 5, 0));
    AcGePoint3dArray hits;
    // The world line x = -1 meets the mirrored half circle only at its lowest point.
    p.intersectWith(&cross, AcDb::kOnBothOperands, hits);
    ASSERT_EQ(hits.length(), 1);
    EXPECT_NEAR(hits[0].y, -1, 1e-12);
    // Pieces come back in world coordinates.
    AcGeDoubleArray params;
    params.append(kPi / 4);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(arc.getSplitCurves(params, pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    AcGePoint3d pieceStart;
    static_cast<AcDbCurve*>(pieces[0])->getStartPoint(pieceStart);
    AcGePoint3d pieceEnd;
    static_cast<AcDbCurve*>(pieces[0])->getEndPoint(pieceEnd);
    // A world arc runs counter-clockwise, so the first piece's ends come swapped.
    EXPECT_NEAR(std::min(pieceStart.x, pieceEnd.x), -6, 1e-12);
    EXPECT_NEAR(std::max(pieceStart.x, pieceEnd.x), mid.x, 1e-12);
    DeleteAll(pieces);
}

TEST(CadCurves, OffsetIsToTheLeftOfTravel) {
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbVoidPtrArray out;
    // Travelling east, the left side is +y, so a positive distance moves the line up to y = 1.
    ASSERT_EQ(line.getOffsetCurves(1, out), Acad::eOk);
    ASSERT_EQ(out.length(), 1);
    auto* moved = AcDbLine::cast(static_cast<AcDbCurve*>(out[0]));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->startPoint().y, 1, 1e-12);
    DeleteAll(out);

    // A counter-clockwise square: left is inside.
    AcDbPolyline sq = Pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 3400000, 500000);
    double area = 0;
    ASSERT_EQ(sq.getOffsetCurves(1, out), Acad::eOk);
    ASSERT_EQ(out.length(), 1);
    static_cast<AcDbCurve*>(out[0])->getArea(area);
    // Moving each side of the 10 by 10 square inward by 1 leaves an 8 by 8 square, with area 64.
    EXPECT_NEAR(area, 64, 1e-6);
    auto* inner = AcDbPolyline::cast(static_cast<AcDbCurve*>(out[0]));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->numVerts(), 4u);
    AcGePoint2d corner;
    inner->getPointAt(0, corner);
    // The first corner moves diagonally inward, from (x0, y0) to (x0+1, y0+1).
    EXPECT_NEAR(corner.x, 3400001, 1e-6);
    EXPECT_NEAR(corner.y, 500001, 1e-6);
    DeleteAll(out);
    // A negative distance goes to the right of travel, here outward, giving a 12 by 12 square with
    // area 144.
    ASSERT_EQ(sq.getOffsetCurves(-1, out), Acad::eOk);
    static_cast<AcDbCurve*>(out[0])->getArea(area);
    EXPECT_NEAR(area, 144, 1e-6);
    DeleteAll(out);

    // A half-disc of radius 2 (chord, then a counter-clockwise arc): inwards, the chord rises by
    // 0.5 and the arc shrinks to 1.5, leaving the circular segment above y = 0.5.
    AcDbPolyline half = Pline({{-2, 0, 0}, {2, 0, 1}}, true);
    ASSERT_EQ(half.getOffsetCurves(0.5, out), Acad::eOk);
    static_cast<AcDbCurve*>(out[0])->getArea(area);
    // The chord at distance 0.5 from the centre of a radius-1.5 circle subtends angle
    // 2·acos(0.5/1.5). A circular segment's area is r²/2·(θ − sin θ).
    double angle = 2 * std::acos(0.5 / 1.5);
    EXPECT_NEAR(area, 1.5 * 1.5 / 2 * (angle - std::sin(angle)), 1e-9);
    DeleteAll(out);
    // An offset of zero is refused.
    EXPECT_EQ(line.getOffsetCurves(0, out), Acad::eInvalidInput);
}

TEST(CadCurves, SplitAndIntersectInThePlane) {
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcGeDoubleArray params;
    // The parameters are given out of order. The pieces still come back in order along the line:
    // 0–2, 2–7 and 7–10, so the middle piece runs from x = 2 to x = 7.
    params.append(7);
    params.append(2);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(line.getSplitCurves(params, pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 3);
    EXPECT_NEAR(AcDbLine::cast(static_cast<AcDbCurve*>(pieces[1]))->startPoint().x, 2, 1e-12);
    EXPECT_NEAR(AcDbLine::cast(static_cast<AcDbCurve*>(pieces[1]))->endPoint().x, 7, 1e-12);
    DeleteAll(pieces);
    params.append(11);
    // Parameter 11 lies past the end parameter 10, and the whole split fails rather than ignoring
    // it.
    EXPECT_EQ(line.getSplitCurves(params, pieces), Acad::eInvalidInput);

    // A closed polyline split at two points gives the two halves, the second across the start.
    AcDbPolyline sq = Pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    AcGePoint3dArray at;
    at.append(AcGePoint3d(5, 0, 0));
    at.append(AcGePoint3d(5, 10, 0));
    // The first piece runs (5,0)→(10,0)→(10,10)→(5,10): 5 + 10 + 5 = 20. The second piece runs
    // back over the start vertex, also 20.
    ASSERT_EQ(sq.getSplitCurves(at, pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    double len0 = 0, len1 = 0, end = 0;
    auto* c0 = static_cast<AcDbCurve*>(pieces[0]);
    auto* c1 = static_cast<AcDbCurve*>(pieces[1]);
    c0->getEndParam(end);
    c0->getDistAtParam(end, len0);
    c1->getEndParam(end);
    c1->getDistAtParam(end, len1);
    EXPECT_NEAR(len0, 20, 1e-9);
    EXPECT_NEAR(len1, 20, 1e-9);
    DeleteAll(pieces);

    // Survey-sized crossing lines, a line through a bulge arc, and a collinear overlap.
    const double x0 = 3400000, y0 = 500000;
    AcDbLine a(AcGePoint3d(x0, y0, 0), AcGePoint3d(x0 + 100, y0 + 100, 0));
    // Line b lies at z = 5, yet it still meets a. The test is made in the plane.
    AcDbLine b(AcGePoint3d(x0, y0 + 100, 5), AcGePoint3d(x0 + 100, y0, 5));
    AcGePoint3dArray hits;
    ASSERT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, hits), Acad::eOk);
    ASSERT_EQ(hits.length(), 1);
    EXPECT_NEAR(hits[0].x, x0 + 50, 1e-8);
    EXPECT_NEAR(hits[0].y, y0 + 50, 1e-8);
    EXPECT_EQ(hits[0].z, 0);  // projected, with this entity's z
    AcDbLine shortLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x0 + 10, y0 + 10, 0));
    hits.removeAll();
    // The short line stops at (x0+10, y0+10), short of the crossing at +50. kExtendThis extends
    // only the calling line, which then reaches b.
    shortLine.intersectWith(&b, AcDb::kOnBothOperands, hits);
    EXPECT_EQ(hits.length(), 0);
    shortLine.intersectWith(&b, AcDb::kExtendThis, hits);
    EXPECT_EQ(hits.length(), 1);

    AcDbPolyline arc = Pline({{0, 0, 1}, {2, 0, 0}}, false);  // lower half circle around (1,0)
    AcDbLine vertical(AcGePoint3d(1, -5, 0), AcGePoint3d(1, 5, 0));
    hits.removeAll();
    // The vertical line x = 1 meets only the lower half circle, at (1,-1). The point (1,1) is on
    // the full circle but not on the arc.
    vertical.intersectWith(&arc, AcDb::kOnBothOperands, hits);
    ASSERT_EQ(hits.length(), 1);
    EXPECT_NEAR(hits[0].y, -1, 1e-12);

    AcDbLine along(AcGePoint3d(5, 0, 0), AcGePoint3d(15, 0, 0));
    hits.removeAll();
    sq.intersectWith(&along, AcDb::kOnBothOperands, hits);
    EXPECT_EQ(hits.length(), 2);  // the ends of the shared stretch: (5,0) and (10,0)

    // Lines that miss each other by less than the tolerance still meet, at a right angle and
    // running on (nearly) one line; a clear gap is no meeting.
    const double gap = AcGeContext::gTol.equalPoint() / 2;
    AcDbLine east(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    AcDbLine across(AcGePoint3d(1 + gap, -1, 0), AcGePoint3d(1 + gap, 1, 0));
    AcDbLine onward(AcGePoint3d(1 + gap, gap, 0), AcGePoint3d(2, gap, 0));
    AcDbLine beyond(AcGePoint3d(1.001, -1, 0), AcGePoint3d(1.001, 1, 0));
    hits.removeAll();
    east.intersectWith(&across, AcDb::kOnBothOperands, hits);
    ASSERT_EQ(hits.length(), 1);
    EXPECT_NEAR(hits[0].x, 1, 1e-9);
    hits.removeAll();
    east.intersectWith(&onward, AcDb::kOnBothOperands, hits);
    EXPECT_EQ(hits.length(), 1);
    hits.removeAll();
    east.intersectWith(&beyond, AcDb::kOnBothOperands, hits);
    EXPECT_EQ(hits.length(), 0);
}

}  // namespace

// Whether two paths meet is what the full intersection says, on crossings, touches at ends,
// near misses around the tolerance, collinear overlaps, arcs, and many random survey-sized pairs.
TEST(CadCurves, MeetingAgreesWithTheIntersection) {
    using platform::cad::CurvePath;
    // buildPath must succeed for each polyline used here; a failure is reported at the call site.
    auto path = [](std::initializer_list<std::array<double, 3>> vertices, bool closed) {
        AcDbPolyline p = Pline(vertices, closed);
        CurvePath built;
        EXPECT_TRUE(p.buildPath(built));
        return built;
    };
    // Meets must agree with whether Intersect finds anything, checked in both orders. The function
    // returns whether the first path meets the second.
    auto agree = [](const CurvePath& a, const CurvePath& b) {
        const bool met = !a.Intersect(b, false, false).empty();
        EXPECT_EQ(a.Meets(b), met);
        EXPECT_EQ(b.Meets(a), !b.Intersect(a, false, false).empty());
        return met;
    };
    const CurvePath square = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    EXPECT_TRUE(agree(square, path({{-5, 5, 0}, {15, 5, 0}}, false)));    // through
    EXPECT_TRUE(agree(square, path({{10, 10, 0}, {20, 20, 0}}, false)));  // from a corner
    EXPECT_TRUE(agree(square, path({{10, 2, 0}, {10, 8, 0}}, false)));    // along a side
    EXPECT_FALSE(agree(square, path({{2, 2, 0}, {8, 8, 0}}, false)));     // wholly inside
    EXPECT_FALSE(agree(square, path({{10.001, 0, 0}, {10.001, 10, 0}}, false)));
    EXPECT_TRUE(agree(square, path({{10 + 1e-12, 0, 0}, {10 + 1e-12, 10, 0}}, false)));
    // Bulge 0.2 bows the segment from (5,-5) to (5,15) slightly, so it still crosses the square's
    // top and bottom.
    EXPECT_TRUE(agree(square, path({{5, -5, 0.2}, {5, 15, 0}}, false)));  // an arc across
    // Bulge 1 from (3,5) to (7,5) is a half circle of radius 2 about (5,5). It reaches y = 3 at
    // most and never leaves the square.
    EXPECT_FALSE(agree(square, path({{3, 5, 1}, {7, 5, 0}}, false)));     // an arc inside
    // The first path's arc is the half circle of radius 2 about (2,0), running below the x axis.
    // The vertical line x = 2 meets it at (2,-2).
    EXPECT_TRUE(agree(path({{0, 0, 1}, {4, 0, 1}}, false), path({{2, -5, 0}, {2, 5, 0}}, false)));

    // A linear congruential generator with a fixed seed makes every run draw the same pairs.
    // next() keeps the top 24 of the 32 bits and scales them into [0, 1).
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    const double x0 = 3400000, y0 = 500000;
    int met = 0;
    for (int i = 0; i < 400; ++i) {
        // Each random path has three vertices within about 10 of the survey origin. Its first
        // segment is bulged about 30% of the time, and it is closed about half the time.
        auto random = [&] {
            const double x = x0 + 10 * next(), y = y0 + 10 * next();
            const double bulge = next() < 0.3 ? 2 * next() - 1 : 0;
            return path({{x, y, bulge}, {x + 8 * next() - 4, y + 8 * next() - 4, 0}, {x + 6 * next(), y, 0}},
                        next() < 0.5);
        };
        met += agree(random(), random()) ? 1 : 0;
    }
    // The bounds make sure the random pairs include both meetings and misses, so both answers of
    // Meets are compared.
    EXPECT_GT(met, 10);
    EXPECT_LT(met, 390);
}

// What a curve answers about its shape: the status and values of the questions asked most.
std::vector<double> ShapeAnswers(const AcDbCurve& curve) {
    // The statuses come first and then the values, with each hit appended last. Two curves then
    // compare equal only if every call gave the same status, the same numbers and the same number
    // of hits.
    std::vector<double> answers;
    auto status = [&](Acad::ErrorStatus es) { answers.push_back(static_cast<double>(es)); };
    double area = 0, end = 0, dist = 0;
    status(curve.getArea(area));
    status(curve.getEndParam(end));
    AcDbExtents box;
    status(curve.getGeomExtents(box));
    AcGePoint3d closest;
    status(curve.getClosestPointTo(AcGePoint3d(4, -3, 0), closest));
    status(curve.getDistAtPoint(closest, dist));
    AcDbLine across(AcGePoint3d(-20, 3, 0), AcGePoint3d(40, 3, 0));
    AcGePoint3dArray hits;
    status(curve.intersectWith(&across, AcDb::kOnBothOperands, hits));
    answers.insert(answers.end(), {area, end, box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y,
                                   closest.x, closest.y, closest.z, dist});
    for (const AcGePoint3d& hit : hits)
        answers.insert(answers.end(), {hit.x, hit.y, hit.z});
    return answers;
}

// A polyline made afresh from the vertices and settings another one lists.
AcDbPolyline Remade(const AcDbPolyline& p) {
    // Only the vertices, bulges, closed flag, elevation and normal are copied. The result shows
    // what those alone make of the shape.
    AcDbPolyline fresh;
    for (unsigned i = 0; i < p.numVerts(); ++i) {
        AcGePoint2d at;
        double bulge = 0;
        p.getPointAt(i, at);
        p.getBulgeAt(i, bulge);
        fresh.addVertexAt(i, at, bulge);
    }
    fresh.setClosed(p.isClosed());
    fresh.setElevation(p.elevation());
    fresh.setNormal(p.normal());
    return fresh;
}

TEST(CadCurves, PolylineAnswersFromItsShapeAfterEveryChange) {
    AcDbPolyline p = Pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    const std::vector<double> square = ShapeAnswers(p);
    const std::vector<std::function<void(AcDbPolyline&)>> changes = {
        [](AcDbPolyline& c) { c.setPointAt(2, AcGePoint2d(12, 14)); },
        [](AcDbPolyline& c) { c.setBulgeAt(0, -0.5); },
        [](AcDbPolyline& c) { c.addVertexAt(1, AcGePoint2d(5, -4)); },
        [](AcDbPolyline& c) { c.removeVertexAt(0); },
        [](AcDbPolyline& c) { c.setClosed(false); },
        [](AcDbPolyline& c) { c.setElevation(2.5); },
        [](AcDbPolyline& c) { c.setNormal(AcGeVector3d(0, 0, -1)); },
        [](AcDbPolyline& c) { c.reset(true, 2); },
        [](AcDbPolyline& c) { c.reset(false, 0); },
        [](AcDbPolyline& c) {
            AcGePoint3dArray points;
            for (const AcGePoint3d& q : {AcGePoint3d(0, 0, 0), AcGePoint3d(30, 0, 0), AcGePoint3d(30, 6, 0)})
                points.append(q);
            // The 2D polyline is a loose heap entity. It is deleted once the polyline has
            // converted from it.
            AcDbEntity* source = new AcDb2dPolyline(AcDb::k2dSimplePoly, points, 0, true);
            c.convertFrom(source, false);
            delete source;
        },
    };
    // The changes build on each other: each one acts on the polyline left by the one before.
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const std::vector<double> before = ShapeAnswers(p);
        // A copy answers from the shape it was copied with, whatever becomes of the original.
        std::unique_ptr<AcDbPolyline> copy(static_cast<AcDbPolyline*>(p.clone()));
        changes[k](p);
        // After each change the polyline must answer as a polyline rebuilt from its own vertex
        // data would, so no answer can come from its earlier shape.
        EXPECT_EQ(ShapeAnswers(p), ShapeAnswers(Remade(p))) << "change " << k;
        // Every change in the list alters at least one answer, so an unchanged answer set means
        // the edit had no effect.
        EXPECT_NE(ShapeAnswers(p), before) << "change " << k;
        EXPECT_EQ(ShapeAnswers(*copy), before) << "change " << k;
    }
    EXPECT_NE(ShapeAnswers(p), square);
}

TEST(CadCurves, PolylineExtentsAreThoseOfThePath) {
    // The bounding box must match the path's extents exactly, with no tolerance, in x, y and z
    // alike.
    auto same = [](const AcDbCurve& curve) {
        platform::cad::CurvePath path;
        ASSERT_TRUE(curve.buildPath(path));
        const AcDbExtents expected = path.Extents();
        AcDbExtents box;
        ASSERT_EQ(curve.getGeomExtents(box), Acad::eOk);
        EXPECT_EQ(box.minPoint().x, expected.minPoint().x);
        EXPECT_EQ(box.minPoint().y, expected.minPoint().y);
        EXPECT_EQ(box.minPoint().z, expected.minPoint().z);
        EXPECT_EQ(box.maxPoint().x, expected.maxPoint().x);
        EXPECT_EQ(box.maxPoint().y, expected.maxPoint().y);
        EXPECT_EQ(box.maxPoint().z, expected.maxPoint().z);
    };
    const double x = 3400000.25, y = 500000.5;
    AcDbPolyline open = Pline({{x, y, 0}, {x + 9, y - 2, 0}, {x + 4, y + 7, 0}}, false);
    open.setElevation(12.5);
    same(open);
    // Bulge 0.7 swings the second segment out beyond x + 9, so the box must reach past the
    // vertices.
    same(Pline({{x, y, 0}, {x + 9, y, 0.7}, {x + 9, y + 5, 0}}, true));  // an arc bulges past the vertices
    same(Pline({{x, y, 0}}, false));
    AcDbPolyline downward = Pline({{1, 2, 0}, {5, 2, 0}, {5, 6, 0}}, true);
    downward.setNormal(AcGeVector3d(0, 0, -1));
    same(downward);
    AcGePoint3dArray points;
    for (const AcGePoint3d& q : {AcGePoint3d(x, y, 0), AcGePoint3d(x + 8, y + 1, 0), AcGePoint3d(x + 3, y + 6, 0)})
        points.append(q);
    // The third constructor argument is the elevation, -4 here, which the path must carry into z.
    AcDb2dPolyline heavy(AcDb::k2dSimplePoly, points, -4, false);
    same(heavy);
    AcGeDoubleArray bulges;
    for (double b : {0.0, -0.9, 0.0})
        bulges.append(b);
    // Bulge -0.9 on the middle vertex bows the segment from (x+8, y+1) to (x+3, y+6) out past
    // those vertices.
    same(AcDb2dPolyline(AcDb::k2dSimplePoly, points, 3, true, 0, 0, &bulges));
    AcDb2dPolyline tilted(AcDb::k2dSimplePoly, points, 0, true);
    tilted.setNormal(AcGeVector3d(0, 0, -1));
    same(tilted);
}
