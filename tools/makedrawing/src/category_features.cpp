/*
 * Draws sample coded features into the working drawing for each district of a town plan. Each
 * district gets a road, a ditch, two vertical lines with deduction values, a coded circle and,
 * when the symbol block could be defined, a symbol reference; each is tagged with extended data.
 * After that, each district side is drawn at most once as a boundary line. One Random stream
 * drives every choice, so for a given seed the output depends on the order of the draws.
 * SymbolBlock runs before the district loop because each Symbol references the block it returns.
 */
#include "makedrawing/category_features.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "drawingutil/coded_entities.h"
#include "drawingutil/entity_xdata.h"
#include "makedrawing/random.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_table.h"

namespace makedrawing {
namespace {

const char* const kSymbolBlock = "LX312";
const char* const kBoundaryCodes[] = {"191401", "191501", "191600"};
const char* const kDeductions[] = {"0", "0.5", "1"};

// Writes the value as extended data under the given application name, as a string unless another
// kind is passed.
void Attribute(AcDbObjectId id, const char* application, const std::string& value, int kind = kXDataString) {
    WriteEntityXData(id, application, value.c_str(), kind, 0, false, false, false);
}

// Copies the points into a 2D array and hands it, with the code, type and layer, to
// CreateCodedPolyline.
AcDbObjectId Line(std::initializer_list<Point2> points, const char* code, int type, const char* layer) {
    AcGePoint2dArray array;
    for (const Point2& p : points)
        array.append(AcGePoint2d(p.x, p.y));
    return CreateCodedPolyline(array, 0.0, 0, code, 0.0, type, layer);
}

// A small circle as the symbol's block, defined once in the drawing.
AcDbObjectId SymbolBlock() {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* blocks = nullptr;
    if (db->getBlockTable(blocks, AcDb::kForWrite) != Acad::eOk)
        return {};
    auto* block = new AcDbBlockTableRecord;
    block->setName(kSymbolBlock);
    AcDbObjectId id;
    // If the add fails, the table does not own the record, so it is deleted here. The table is
    // closed on both paths, and the null id makes the caller skip symbols.
    if (blocks->add(id, block) != Acad::eOk) {
        delete block;
        blocks->close();
        return {};
    }
    block->appendAcDbEntity(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 0.5));
    block->close();
    blocks->close();
    return id;
}

// Inserts the block at the point and finishes it with code "312000" on layer "LX".
AcDbObjectId Symbol(AcDbObjectId block, const Point2& at) {
    auto* reference = new AcDbBlockReference(AcGePoint3d(at.x, at.y, 0), block);
    return drawingutil::FinishCodedEntity(reference, "312000", "LX", nullptr);
}

// Each district side once: a side two districts share is one boundary line. Some sides are left
// out, some drawn in two pieces, some against the district's own direction.
void DrawBoundaryLines(const TownPlan& plan, Random& random) {
    std::set<std::tuple<long long, long long, long long, long long>> drawn;
    // Coordinates are scaled by 1000 and rounded. For example, 10.0004 and 10.0 both give 10000,
    // so points closer than half a thousandth share a key.
    auto key = [](const Point2& p) { return std::make_pair(std::llround(p.x * 1000), std::llround(p.y * 1000)); };
    for (const auto& district : plan.districts) {
        const auto& ring = district.ring;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            Point2 a = ring[i], b = ring[(i + 1) % ring.size()];
            auto ka = key(a), kb = key(b);
            // Ordering the two ends gives a side the same key whichever district walks it, so a
            // shared side is drawn only once.
            if (kb < ka)
                std::swap(ka, kb);
            if (!drawn.insert({ka.first, ka.second, kb.first, kb.second}).second)
                continue;
            // This skip comes after the insert, so a side left out here is not drawn later by the
            // neighbouring district either.
            if (random.Chance(0.15))
                continue;
            if (random.Chance(0.5))
                std::swap(a, b);
            // kind is 0 to 2; it picks the code, and kind + 1 (1 to 3) is written as JXLX.
            const int kind = random.Int(0, 2);
            std::vector<std::pair<Point2, Point2>> pieces;
            if (random.Chance(0.25)) {
                Point2 middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
                pieces = {{a, middle}, {middle, b}};
            } else {
                pieces = {{a, b}};
            }
            for (const auto& [from, to] : pieces) {
                AcDbObjectId id = Line({from, to}, kBoundaryCodes[kind], kLightweightPolyline, "XZJ");
                Attribute(id, "JXLX", std::to_string(kind + 1));
            }
        }
    }
}

}  // namespace

void DrawCategoryFeatures(const TownPlan& plan, std::uint64_t seed) {
    // The seed is XORed with this file's own constant; export_features uses a different one.
    Random random(seed ^ 0x5EED0CA7E6u);
    const AcDbObjectId block = SymbolBlock();
    int serial = 0;
    for (const auto& district : plan.districts) {
        // ring[0] and ring[2] are taken as the south-west and north-east corners, so each ring
        // needs at least three points.
        const Point2 sw = district.ring[0], ne = district.ring[2];
        const double midY = (sw.y + ne.y) / 2;
        ++serial;
        // A road along the south street, a ditch across the block's patch.
        AcDbObjectId road = Line({{sw.x + 1, sw.y + 2}, {(sw.x + ne.x) / 2, sw.y + 2.5}, {ne.x - 1, sw.y + 2}},
                                 "311000", kLightweightPolyline, "XZDW");
        Attribute(road, "DLBM", "1006");
        Attribute(road, "KD", std::to_string(random.Int(3, 8)), kXDataReal);
        AcDbObjectId ditch = Line({{sw.x + 6, midY}, {ne.x - 6, midY}}, "216100", kSimple2dPolyline, "TBX");
        Attribute(ditch, "TBBH", "TB" + std::to_string(serial));
        for (int k = 0; k < 2; ++k) {
            const double x = sw.x + 8 + 6 * k;
            AcDbObjectId owned = Line({{x, sw.y + 6}, {x, ne.y - 6}}, "333000", kLightweightPolyline, "QSJX");
            // The index cycles through the three deductions. For example, serial 1 gives index 2
            // ("1") for k = 0 and index 0 ("0") for k = 1.
            Attribute(owned, "XKCFS", kDeductions[(serial * 2 + k) % 3]);
            Attribute(owned, "JXXZ", std::to_string(k + 1));
        }
        AcDbObjectId point = CreateCodedCircle(AcGePoint3d(sw.x + 3, midY, 0), 0.25, "331000", nullptr, "GD");
        WriteEntityXData(point, "miret", std::to_string(serial).c_str(), kXDataLong, -1, false, false, false);
        if (!block.isNull()) {
            AcDbObjectId symbol = Symbol(block, {ne.x - 3, midY});
            Attribute(symbol, "DLBM", "0101");
            Attribute(symbol, "MJ", std::to_string(random.Int(10, 99)), kXDataReal);
        }
    }
    // The boundary lines use the same Random after the loop, so any change to the draws above also
    // changes them.
    DrawBoundaryLines(plan, random);
}

}  // namespace makedrawing
