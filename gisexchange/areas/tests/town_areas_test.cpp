// A generated town with straight street sides, cut against the neighbours the host selects around
// each parcel (the export's cut files the same lines) and measured parcel by parcel, against GEOS: the shared lines
// must cover the noded parcel boundaries exactly once, each parcel's signed lines must run around it, and each
// footprint must be the houses' area inside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "area_drawing.h"
#include "drawingutil/curve_kinds.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/polyline_vertices.h"
#include "geos_reference.h"
#include "gisexchange/boundary_cutting.h"
#include "gisexchange/parcel_measures.h"
#include "gisexchange/shared_lines.h"
#include "gisexchange/sorted_ids.h"
#include "platform/cad/system_variables.h"
#include "testing/files.h"
#include "testing/temp_folder.h"

namespace {

using namespace gisexchange;

// A closed outline as read from the drawing: its entity id and the vertices GetCurvePoints
// returns.
struct Outline {
    AcDbObjectId id;
    AcGePoint2dArray ring;
};

class TownAreas : public AreaDrawingTest {
protected:
    // Generates a town with a fixed seed, loads it and sorts its entities. Closed 300000 curves
    // become parcels, closed curves with a code starting with "1411" become houses, and everything
    // else is ignored.
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        const std::string town = folder_.path() + "/town.dxf";
        const std::string make = "'" MAKEDRAWING_PROGRAM
                                 "' --seed 36 --parcels 80 --straight-sides"
                                 " --houses-across-boundaries 0.3 --codes '" DERO_SOURCE_DIR
                                 "/samples/support/index.ini' --out '" +
                                 town + "' --report '" + folder_.path() + "/faults.json'";
        // A fatal failure in SetUp stops the test body, so no test runs on a drawing that was
        // never made.
        ASSERT_EQ(std::system(make.c_str()), 0);
        report_ = dero::testing::ReadFile(folder_.path() + "/faults.json");
        ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->readDwgFile(town.c_str()), Acad::eOk);
        resbuf scale{};
        scale.restype = RTREAL;
        scale.resval.rreal = 500;
        acedSetVar("USERR1", &scale);

        ads_name all{};
        ASSERT_EQ(acedSSGet("X", nullptr, nullptr, nullptr, all), RTNORM);
        for (AcDbObjectId id : Members(all)) {
            std::string code;
            GetEntityCode(NameOf(id), code);
            // A curve counts as closed when its kind is at least kCurveClosedOffset.
            bool closed = GetCurveKind(NameOf(id), 1) >= kCurveClosedOffset;
            Outline outline{id, {}};
            GetCurvePoints(NameOf(id), outline.ring, 0);
            // rfind(prefix, 0) == 0 tests whether the code starts with the prefix.
            if (code == "300000" && closed)
                parcels_.push_back(outline);
            else if (code.rfind("1411", 0) == 0 && closed)
                houses_.push_back(outline);
        }
    }

    dero::testing::TempFolder folder_{"town_areas"};
    std::string report_;
    std::vector<Outline> parcels_;
    std::vector<Outline> houses_;
};

// For a 4-point unit square this gives 3 when open and 4 when closed.
double Length(const AcGePoint2dArray& line, bool closed) {
    double length = 0;
    for (int i = 1; i < line.length(); ++i)
        length += line[i - 1].distanceTo(line[i]);
    if (closed && line.length() > 1)
        length += line.last().distanceTo(line.first());
    return length;
}

TEST_F(TownAreas, SharedLinesCoverTheNodedBoundariesOnce) {
    ASSERT_EQ(parcels_.size(), 80u);
    std::vector<AcDbObjectId> ids;
    std::vector<AcGePoint2dArray> rings;
    for (const Outline& parcel : parcels_) {
        ids.push_back(parcel.id);
        rings.push_back(parcel.ring);
    }
    // Only selected neighbours that are in this set of parcel ids mark intersections on the
    // record.
    const SortedIdSet category = BuildSortedIdSet(ids);
    SharedLineSet set;
    set.keepContributors = true;
    std::vector<std::vector<int>> refs;
    for (const Outline& parcel : parcels_) {
        BoundaryCurveRecord record = LoadBoundaryCurve(NameOf(parcel.id), false);
        ads_name near{};
        // Records under three vertices, or with no selection, are still split, just without extra
        // breaks.
        if (record.vertices.length() >= 3 && SelectBoundaryCurves(NameOf(parcel.id), near)) {
            for (AcDbObjectId other : Members(near)) {
                int index = 0;
                if (FindSortedId(category, other, index))
                    MarkCurveIntersections(record, NameOf(other));
            }
        }
        // keepContributors makes the set record which parcels added each line. refs keeps each
        // parcel's signed line numbers.
        SplitCurveAtBreaks(record, set, 0);
        refs.push_back(record.lineRefs);
    }

    // Nothing stored twice, nothing missing: the same length as GEOS's dissolved boundaries, and
    // each covering the other.
    double ours = 0;
    for (const AcGePoint2dArray& line : set.lines)
        ours += Length(line, false);
    double expected = reference::GeosDissolvedLength(rings, true);
    // Matching length, together with both uncovered lengths near 0, means every boundary point is
    // stored exactly once: nothing is doubled and nothing is missing.
    EXPECT_NEAR(ours, expected, 1e-6 * expected);
    EXPECT_LT(reference::GeosUncoveredLength(rings, true, set.lines, false), 1e-6);
    EXPECT_LT(reference::GeosUncoveredLength(set.lines, false, rings, true), 1e-6);
    std::size_t shared = 0;
    // Lines with exactly two contributors are sides shared by two parcels. More than 80 of them
    // are expected.
    for (const auto& contributors : set.contributors)
        shared += contributors.size() == 2 ? 1 : 0;
    EXPECT_GT(shared, parcels_.size()) << "neighbours share their sides";

    // Each parcel's signed lines run around its ring, end to start.
    for (std::size_t p = 0; p < parcels_.size(); ++p) {
        ASSERT_FALSE(refs[p].empty());
        AcGePoint2dArray walked;
        for (int ref : refs[p]) {
            ASSERT_NE(ref, 0);
            // A ref k > 0 means set.lines[k−1] walked forward, and a negative ref means the same
            // line reversed.
            AcGePoint2dArray line = set.lines[static_cast<std::size_t>(std::abs(ref) - 1)];
            if (ref < 0)
                line.reverse();
            if (!walked.isEmpty()) {
                // Consecutive lines must join within the 1e-5 matching distance. The walk must
                // also close and have the closed ring's length.
                EXPECT_LT(walked.last().distanceTo(line.first()), 1e-5) << "parcel " << p;
            }
            walked.append(line);
        }
        EXPECT_LT(walked.first().distanceTo(walked.last()), 1e-5) << "parcel " << p;
        EXPECT_NEAR(Length(walked, false), Length(parcels_[p].ring, true), 1e-6) << "parcel " << p;
    }
}

TEST_F(TownAreas, FootprintsCountTheHousesPartsInside) {
    // The generator's report must show a count for houses across boundaries that is not zero.
    ASSERT_NE(report_.find("\"house_across_boundary\": "), std::string::npos);
    ASSERT_EQ(report_.find("\"house_across_boundary\": 0,"), std::string::npos) << "the town has crossing houses";
    int crossed = 0;
    for (const Outline& parcel : parcels_) {
        double expected = 0;
        int partly = 0;
        for (const Outline& house : houses_) {
            double inside = reference::GeosIntersectionArea(house.ring, parcel.ring);
            expected += inside;
            // A house counts as crossing when its area inside lies strictly between 0 and its full
            // area, taken as its intersection with itself.
            if (inside > 1e-9 && inside < reference::GeosIntersectionArea(house.ring, house.ring) - 1e-9)
                ++partly;
        }
        crossed += partly;
        ParcelCheckContext context;
        AcGePoint2dArray points;
        ASSERT_TRUE(MeasureParcel(context, NameOf(parcel.id), points));
        EXPECT_NEAR(context.footprint, expected, 1e-6);
    }
    // Requires more than five crossing house–parcel pairs, so that the footprints really test the
    // cut.
    EXPECT_GT(crossed, 5);
}

}  // namespace
