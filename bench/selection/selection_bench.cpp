// Graphical selections on a drawing of 100 000 entities (lines, circles and closed polylines on
// a 1000 x 1000 unit sheet), zoomed to its extents. Each run makes and frees one set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/selection.h"
#include "platform/cad/view_state.h"

namespace {

// Number of entities in the shared drawing. The loop below gives them out in turn as lines,
// circles and polylines, so 100000 makes 33334 lines, 33333 circles and 33333 polylines.
constexpr int kEntities = 100000;

// Builds the drawing only on the first call, through the function-local static, and on every call
// makes it the working database again. A benchmark that runs after another one that changed the
// working database therefore still selects in this drawing.
AcDbDatabase* Drawing() {
    static std::unique_ptr<AcDbDatabase> db = [] {
        auto d = std::make_unique<AcDbDatabase>();
        acdbHostApplicationServices()->setWorkingDatabase(d.get());
        AcDbBlockTableRecord* ms = nullptr;
        acdbOpenObject(ms, d->modelSpaceId(), AcDb::kForWrite);
        // The fixed seed makes every run draw the same entities, so the "found" counts can be
        // compared between runs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> pos(0, 1000), size(0.2, 3);
        for (int i = 0; i < kEntities; ++i) {
            double x = pos(rng), y = pos(rng), s = size(rng);
            AcDbEntity* e = nullptr;
            switch (i % 3) {
                case 0:
                    // The line runs from (x, y) by (s, s/2). For example, s = 2 gives a segment
                    // from (x, y) to (x + 2, y + 1).
                    e = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + s, y + s / 2, 0));
                    break;
                case 1:
                    e = new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d(0, 0, 1), s / 2);
                    break;
                default: {
                    auto* pl = new AcDbPolyline;
                    pl->addVertexAt(0, AcGePoint2d(x, y));
                    pl->addVertexAt(1, AcGePoint2d(x + s, y));
                    // The bulge on vertex 2 makes the edge from (x + s, y + s) to (x, y + s) an
                    // arc, so the polylines mix straight and curved edges.
                    pl->addVertexAt(2, AcGePoint2d(x + s, y + s), 0.3);
                    pl->addVertexAt(3, AcGePoint2d(x, y + s));
                    pl->setClosed(true);
                    e = pl;
                }
            }
            // Each entity is closed as soon as the model space holds it. The model space stays
            // open for write until the loop ends.
            ms->appendAcDbEntity(e);
            e->close();
        }
        ms->close();
        // Zooms so that the windows below, centred on (500, 500), fall inside the view.
        platform::cad::ZoomExtents(d.get());
        return d;
    }();
    // Runs on every call, not only when the drawing is first built.
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    return db.get();
}

// Selects in a square whose side is range(0), centred on the sheet. For example, 100 gives corners
// (450, 450) and (550, 550). "W" takes entities wholly inside; "C" also takes those crossing the
// edge.
void Window(benchmark::State& state, const char* mode) {
    Drawing();
    double half = static_cast<double>(state.range(0)) / 2;
    ads_point a{500 - half, 500 - half, 0}, b{500 + half, 500 + half, 0};
    // Keeps only the last iteration's count. It stays 0 if acedSSGet never returns RTNORM.
    std::size_t found = 0;
    for (auto _ : state) {
        ads_name ss;
        if (acedSSGet(mode, a, b, nullptr, ss) == RTNORM) {
            Adesk::Int32 n = 0;
            acedSSLength(ss, &n);
            found = static_cast<std::size_t>(n);
            acedSSFree(ss);
        }
    }
    state.counters["found"] = static_cast<double>(found);
}

// A concave star of 16 points around the sheet's centre.
void WindowPolygon(benchmark::State& state) {
    // The star's outer points lie at radius range(0) / 2 and its inner points at half that. For
    // example, 1000 puts them at 500 and 250 around (500, 500).
    Drawing();
    double r = static_cast<double>(state.range(0)) / 2;
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (int i = 0; i < 16; ++i) {
        // Steps by pi/8, so 16 points make one full turn. Even points are outer and odd points are
        // inner.
        double a = i * M_PI / 8, rr = i % 2 == 0 ? r : r / 2;
        *tail = acutNewRb(RTPOINT);
        (*tail)->resval.rpoint[0] = 500 + rr * std::cos(a);
        (*tail)->resval.rpoint[1] = 500 + rr * std::sin(a);
        // The tail pointer appends each point without walking the list.
        tail = &(*tail)->rbnext;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        ads_name ss;
        // The point list is built once before the loop, so only the selection is timed.
        if (acedSSGet("WP", head, nullptr, nullptr, ss) == RTNORM) {
            Adesk::Int32 n = 0;
            acedSSLength(ss, &n);
            found = static_cast<std::size_t>(n);
            acedSSFree(ss);
        }
    }
    // Released only after the last iteration has used the list.
    acutRelRb(head);
    state.counters["found"] = static_cast<double>(found);
}

void BM_Window(benchmark::State& state) { Window(state, "W"); }
void BM_Crossing(benchmark::State& state) { Window(state, "C"); }
void BM_WindowPolygon(benchmark::State& state) { WindowPolygon(state); }

// Editing between selections: one entity moves, then a small crossing selection runs, as the
// gap fusion does vertex after vertex.
void BM_MoveThenCrossing(benchmark::State& state) {
    AcDbDatabase* db = Drawing();
    // Takes the last object the database holds.
    AcDbObjectId id(db->objects().At(db->objects().Size() - 1));
    ads_point a{495, 495, 0}, b{505, 505, 0};
    // Changes sign after every move, so the vertex goes out by 0.001 and back. It stays near its
    // start however many iterations run.
    double dx = 0.001;
    for (auto _ : state) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForWrite) == Acad::eOk) {
            // Only a polyline has its first vertex moved; any other entity is opened and closed
            // unchanged.
            if (auto* pl = AcDbPolyline::cast(e)) {
                AcGePoint2d p;
                pl->getPointAt(0, p);
                pl->setPointAt(0, AcGePoint2d(p.x + dx, p.y));
            }
            e->close();
        }
        dx = -dx;
        ads_name ss;
        if (acedSSGet("C", a, b, nullptr, ss) == RTNORM)
            acedSSFree(ss);
    }
}

}  // namespace

// A side of 1000 covers the whole sheet, and a side of 10 covers a small patch at its centre.
BENCHMARK(BM_Window)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crossing)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPolygon)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveThenCrossing)->Unit(benchmark::kMicrosecond);
