// The overlay of two curves of a drawing: the shapes people draw (squares, a house flush with its
// parcel, arcs and circles) with areas worked out by hand, and random pairs at survey coordinates
// against GEOS.
#include "geometry_host/curve_boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "geometry_host/curve_vertex_readers.h"
#include "geos_reference.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_ellipse.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/prompts.h"

namespace geometry {
namespace {

constexpr double kPi = std::numbers::pi;

PointList Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A star-shaped ring of 3 to 11 corners 10 to 35 units round the centre, at random angles.
PointList RandomStar(std::mt19937& random, double cx, double cy) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    PointList ring;
    const int n = 3 + static_cast<int>(unit(random) * 9);
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * kPi * (i + 0.1 + 0.8 * unit(random)) / n;
        const double radius = 10 + 25 * unit(random);
        ring.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return ring;
}

class CurveBooleanTest : public ::testing::Test {
protected:
    void SetUp() override { acdbHostApplicationServices()->setWorkingDatabase(db_.get()); }
    void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

    AcDbObjectId Add(AcDbEntity* entity) {
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        ms->appendAcDbEntity(id, entity);
        ms->close();
        entity->close();
        return id;
    }
    AcDbObjectId Ring(const PointList& points, DoubleList bulges = {}) {
        bulges.resize(points.size(), 0.0);
        auto* lw = new AcDbPolyline;
        for (unsigned i = 0; i < points.size(); ++i)
            lw->addVertexAt(i, AcGePoint2d(points[i].x, points[i].y), bulges[i]);
        lw->setClosed(true);
        return Add(lw);
    }
    int Entities() {
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForRead);
        const int n = ms->entityIds().length();
        ms->close();
        return n;
    }
    static double Area(AcDbObjectId id) {
        AcDbCurve* curve = nullptr;
        double area = -1;
        if (acdbOpenObject(curve, id, AcDb::kForRead) != Acad::eOk)
            return -1;
        curve->getArea(area);
        curve->close();
        return area;
    }
    static double TotalArea(const AcDbObjectIdArray& ids) {
        double total = 0;
        for (int i = 0; i < ids.length(); ++i)
            total += Area(ids[i]);
        return total;
    }
    // Runs the overlay; the results' ids.
    AcDbObjectIdArray Run(AcDbObjectId a, AcDbObjectId b, int operation, double tolerance = 0.01) {
        AcDbObjectIdArray ids;
        EXPECT_TRUE(CurveBoolean(a, b, ids, operation, tolerance));
        return ids;
    }

    std::unique_ptr<AcDbDatabase> db_ = std::make_unique<AcDbDatabase>();
};

TEST_F(CurveBooleanTest, SquaresInEveryPosition) {
    const AcDbObjectId a = Ring(Box(0, 0, 10, 10));
    const AcDbObjectId corner = Ring(Box(6, 7, 16, 17));
    const AcDbObjectId inner = Ring(Box(2, 2, 5, 5));

    // The common rectangle of two squares overlapping at a corner, for operations 1, 0 and 7.
    for (int operation : {1, 0, 7}) {
        const AcDbObjectIdArray ids = Run(a, corner, operation);
        ASSERT_EQ(ids.length(), 1) << operation;
        EXPECT_NEAR(Area(ids[0]), 12.0, 1e-9);
        EXPECT_EQ(CurveBooleanStatus(), 4);
    }
    EXPECT_NEAR(TotalArea(Run(a, corner, 2)), 188.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 4);
    EXPECT_NEAR(TotalArea(Run(a, corner, 3)), 88.0, 1e-9);
    EXPECT_NEAR(TotalArea(Run(a, corner, 4)), 88.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 0);  // the difference never sets it

    // One square inside the other: a copy of the inner one for the intersection, of the outer one
    // for the union; the status says which argument was inside.
    EXPECT_NEAR(TotalArea(Run(inner, a, 1)), 9.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 1);
    EXPECT_NEAR(TotalArea(Run(a, inner, 1)), 9.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 2);
    EXPECT_NEAR(TotalArea(Run(a, inner, 2)), 100.0, 1e-9);
    EXPECT_EQ(Run(inner, a, 3).length(), 0);  // nothing is left of a square inside the other

    // The same id twice is refused; extents apart give status 3 and nothing.
    AcDbObjectIdArray none;
    EXPECT_FALSE(CurveBoolean(a, a, none, 1, 0.01));
    const AcDbObjectId far = Ring(Box(30, 0, 40, 10));
    for (int operation : {1, 2}) {
        EXPECT_EQ(Run(a, far, operation).length(), 0);
        EXPECT_EQ(CurveBooleanStatus(), 3);
    }
    EXPECT_NEAR(TotalArea(Run(a, far, 3)), 100.0, 1e-9);  // nothing of the other reaches it

    // Two triangles whose boxes overlap but which do not meet.
    const AcDbObjectId low = Ring({{0, 20}, {10, 20}, {0, 30}});
    const AcDbObjectId high = Ring({{10, 22}, {10, 30}, {2, 30}});
    AcDbObjectIdArray ids;
    EXPECT_TRUE(CurveBoolean(low, high, ids, 1, 0.01));
    EXPECT_EQ(ids.length(), 0);
    AcDbCurve *c1 = nullptr, *c2 = nullptr;
    ASSERT_EQ(acdbOpenObject(c1, low, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(c2, high, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(CurveIntersection(c1, c2), -1000);
    EXPECT_EQ(CurveUnion(c1, c2), -1000);
    c1->close();
    c2->close();

    // A common part below the tolerance is not added.
    const AcDbObjectId sliver = Ring(Box(9.999, 3, 20, 4));
    EXPECT_EQ(Run(a, sliver, 1).length(), 0);
    EXPECT_EQ(Run(a, sliver, 1, 0.0).length(), 1);

    // Only the results were added: the working copies never reach the drawing.
    const int drawn = Entities();
    int results = 0;
    for (int operation : {1, 2, 3, 4})
        results += Run(a, corner, operation).length();
    EXPECT_EQ(results, 4);
    EXPECT_EQ(Entities(), drawn + results);
}

TEST_F(CurveBooleanTest, TouchingFlushAndOnePointContact) {
    const AcDbObjectId parcel = Ring(Box(0, 0, 20, 10));
    // A house flush with the parcel's side from inside lies in it: no ring is traced.
    const AcDbObjectId flush = Ring(Box(4, 0, 8, 5));
    EXPECT_NEAR(TotalArea(Run(parcel, flush, 1)), 20.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 2);
    EXPECT_NEAR(TotalArea(Run(flush, parcel, 1)), 20.0, 1e-9);
    EXPECT_EQ(CurveBooleanStatus(), 1);
    // Flush from outside: nothing in common.
    const AcDbObjectId outside = Ring(Box(4, -5, 8, 0));
    EXPECT_EQ(Run(parcel, outside, 1).length(), 0);
    EXPECT_NE(CurveBooleanStatus(), 4);
    // A square inside touching the boundary at one point: the difference cuts it out through
    // that point (one ring, A then B backwards).
    const AcDbObjectId diamond = Ring({{10, 0}, {12, 2}, {10, 4}, {8, 2}});
    const AcDbObjectIdArray cut = Run(parcel, diamond, 3);
    ASSERT_EQ(cut.length(), 1);
    EXPECT_NEAR(Area(cut[0]), 200.0 - 8.0, 1e-9);
    // A square inside another that touches it at one point, and one apart touching a corner.
    EXPECT_EQ(Run(diamond, parcel, 3).length(), 0);
    const AcDbObjectId kissing = Ring({{20, 10}, {25, 12}, {22, 15}});
    EXPECT_NEAR(TotalArea(Run(kissing, parcel, 3)), Area(kissing), 1e-9);
}

TEST_F(CurveBooleanTest, ArcsCirclesAndRepeatedVertices) {
    const AcDbObjectId square = Ring(Box(0, 0, 10, 10));
    // A circle of radius 5 about the square's right side: half of it lies inside.
    auto* circle = new AcDbCircle(AcGePoint3d(10, 5, 0), AcGeVector3d(0, 0, 1), 5);
    const AcDbObjectId round = Add(circle);
    EXPECT_NEAR(TotalArea(Run(square, round, 1)), 12.5 * kPi, 1e-6);
    EXPECT_EQ(CurveBooleanStatus(), 4);
    EXPECT_NEAR(TotalArea(Run(round, square, 3)), 12.5 * kPi, 1e-6);
    EXPECT_NEAR(TotalArea(Run(square, round, 2)), 100 + 12.5 * kPi, 1e-6);

    // Vertices alone turn this ring counter-clockwise, its arc clockwise: the half disc over the
    // base, less a flat triangle. Cut by the square's upper half it keeps the part above y = 5.
    const AcDbObjectId dome = Ring({{0, 0}, {10, 0}, {5, 0.5}}, {-1, 0, 0});
    const AcDbObjectId upper = Ring(Box(-1, 4, 11, 11));
    // Area of the circle of radius 5 about (5, 0) above y = 4: r^2 acos(d/r) - d sqrt(r^2 - d^2).
    const double cap = 25 * std::acos(4.0 / 5.0) - 4 * 3;
    EXPECT_NEAR(TotalArea(Run(dome, upper, 1)), cap, 1e-6);

    // A vertex drawn twice, the arc leaving the second copy: the working copy keeps the arc.
    const AcDbObjectId archy = Ring({{0, 40}, {10, 40}, {10, 40.0005}, {0, 40.0005}}, {0, 0, 1, 0});
    const AcDbObjectId across = Ring(Box(4, 30, 6, 50));
    // The half disc of radius 5 over (0..10, 40) from the arc leaving the repeat, cut by x in [4, 6].
    const double strip = [] {
        // The area under y = sqrt(25 - (x - 5)^2) for x in [4, 6].
        auto f = [](double x) {
            const double u = x - 5;
            return 0.5 * (u * std::sqrt(25 - u * u) + 25 * std::asin(u / 5));
        };
        return f(6) - f(4);
    }();
    EXPECT_NEAR(TotalArea(Run(archy, across, 1)), strip, 1e-6);

    // An ellipse cannot be cut: a message and no result.
    platform::cad::ClearCommandLine();
    auto* ellipse = new AcDbEllipse(AcGePoint3d(10, 5, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(4, 0, 0), 0.5);
    const AcDbObjectId oval = Add(ellipse);
    EXPECT_EQ(Run(square, oval, 1).length(), 0);
    EXPECT_NE(platform::cad::CommandLineText().find("\n该类型目前不能处理。"), std::string::npos);

    // Points against the ellipse (its foci lie along its major axis, here turned 90 degrees).
    auto* upright = new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(0, 4, 0), 0.5);
    const AcDbObjectId uprightId = Add(upright);
    AcDbCurve* curve = nullptr;
    ASSERT_EQ(acdbOpenObject(curve, uprightId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(PointInCurve(curve, {0, 3.9}), 1);
    EXPECT_EQ(PointInCurve(curve, {0, 4}), 2);
    EXPECT_EQ(PointInCurve(curve, {1.9, 0}), 1);
    EXPECT_EQ(PointInCurve(curve, {2.1, 0}), 0);
    EXPECT_EQ(PointInCurve(curve, {1.5, 3}), 0);
    curve->close();
    ASSERT_EQ(acdbOpenObject(curve, square, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(PointInCurve(curve, {5, 5}), 1);
    EXPECT_EQ(PointInCurve(curve, {10, 5}), 2);
    EXPECT_EQ(PointInCurve(curve, {10.5, 5}), 0);
    EXPECT_EQ(PointInPolyline(curve, {5, 5}), 1);
    EXPECT_EQ(PointInPolyline(curve, {10, 5}), 0);
    EXPECT_EQ(PointInPolyline(curve, {11, 5}), -1);
    curve->close();
}

// Squares sharing stretches of their sides, where pieces of both lie on both boundaries: GEOS's
// area and part count for every operation, also where one lies flush inside the other.
TEST_F(CurveBooleanTest, SharedSidesAgreeWithGeos) {
    const PointList outer = Box(0, 0, 10, 10);
    const PointList others[] = {Box(5, 0, 15, 10), Box(5, 0, 15, 5), Box(10, 0, 20, 10),
                                Box(0, 0, 5, 10),  Box(-5, 0, 5, 5), Box(2, 0, 8, 12)};
    const AcDbObjectId a = Ring(outer);
    for (const PointList& other : others) {
        const AcDbObjectId b = Ring(other);
        for (int operation = 1; operation <= 4; ++operation) {
            const testing::GeosOverlayResult reference = testing::GeosOverlay(outer, other, operation);
            const AcDbObjectIdArray ids = Run(a, b, operation, 1e-9);
            EXPECT_NEAR(TotalArea(ids), reference.area, 1e-9) << other[0].x << " " << other[2].y << " " << operation;
            EXPECT_EQ(ids.length(), reference.parts) << other[0].x << " " << other[2].y << " " << operation;
        }
    }
}

// Random star-shaped rings at survey coordinates, most pairs overlapping: the intersection's area
// and number of parts are GEOS's, status 4 exactly where the boundaries cross; the union and
// differences give GEOS's area where that is one polygon without holes.
TEST_F(CurveBooleanTest, RandomPairsAgreeWithGeos) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double x0 = 512345.0, y0 = 3401234.0;
    int compared = 0, crossing = 0, multipart = 0, others = 0;
    for (int trial = 0; trial < 250; ++trial) {
        const PointList first = RandomStar(random, x0, y0);
        const PointList second = RandomStar(random, x0 + 60 * (unit(random) - 0.5), y0 + 60 * (unit(random) - 0.5));
        const AcDbObjectId a = Ring(first), b = Ring(second);
        for (int operation = 1; operation <= 4; ++operation) {
            const testing::GeosOverlayResult reference = testing::GeosOverlay(first, second, operation);
            ASSERT_TRUE(reference.valid);
            const AcDbObjectIdArray ids = Run(a, b, operation, 1e-9);
            const double area = TotalArea(ids);
            if (operation == 1) {
                EXPECT_NEAR(area, reference.area, 1e-6 * std::max(1.0, reference.area)) << trial;
                EXPECT_EQ(ids.length(), reference.parts) << trial;
                EXPECT_EQ(CurveBooleanStatus() == 4, reference.boundariesCross) << trial;
                crossing += reference.boundariesCross;
                multipart += reference.parts > 1;
                ++compared;
            } else if (reference.onePolygonWithoutHoles) {
                EXPECT_NEAR(area, reference.area, 1e-6 * reference.area) << trial << " op " << operation;
                ++others;
            }
        }
    }
    EXPECT_EQ(compared, 250);
    EXPECT_GT(crossing, 120);
    EXPECT_GE(multipart, 5);
    EXPECT_GT(others, 400);
}

// The same kind of pairs, the first drawn round twice, the second with a spike out of a vertex
// and straight back, or both: the intersection is GEOS's for the outlines its make-valid makes of
// them, traced from crossing boundaries exactly where those overlap.
TEST_F(CurveBooleanTest, RetracedOutlinesAgreeWithGeos) {
    std::mt19937 random(80);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double x0 = 512345.0, y0 = 3401234.0;
    int crossing = 0;
    for (int trial = 0; trial < 150; ++trial) {
        PointList first = RandomStar(random, x0, y0);
        PointList second = RandomStar(random, x0 + 60 * (unit(random) - 0.5), y0 + 60 * (unit(random) - 0.5));
        const PointList once = first;
        if (trial % 3 != 1)
            first.insert(first.end(), once.begin(), once.end());
        if (trial % 3 != 0) {
            // Out of a vertex and back, closing no face with the sides; the list may start at its tip.
            for (;;) {
                PointList with = second;
                const std::size_t k = random() % second.size();
                const double angle = 2 * kPi * unit(random), length = 5 + 20 * unit(random);
                const Point2d tip{second[k].x + length * std::cos(angle), second[k].y + length * std::sin(angle)};
                with.insert(with.begin() + static_cast<std::ptrdiff_t>(k) + 1, {tip, second[k]});
                if (trial % 2 == 0)
                    std::rotate(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(k) + 1, with.end());
                if (testing::GeosRepairedRelation(with, second).relation != 100)
                    continue;
                second = with;
                break;
            }
        }
        const testing::GeosRepairedResult reference = testing::GeosRepairedRelation(first, second);
        const AcDbObjectIdArray ids = Run(Ring(first), Ring(second), 1, 1e-9);
        EXPECT_NEAR(TotalArea(ids), reference.commonArea, 1e-6 * std::max(1.0, reference.commonArea)) << trial;
        EXPECT_EQ(CurveBooleanStatus() == 4, reference.relation == 0) << trial;
        crossing += reference.relation == 0;
    }
    EXPECT_GT(crossing, 60);
}

}  // namespace
}  // namespace geometry
