// The exchange package of the whole drawing (scope 3): gathering the parcels, their points and
// notes, the pre-export check, the package folder and its archive. The main application is not
// loaded, so its export writes nothing and the archive is empty; each run starts from the same
// generated town. On one core of the build machine: 0.31 s at 1 000 parcels, 3.4 s at 10 000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench_towns.h"
#include "cadastral/annotation_coder.h"
#include "cadastral/config_tables.h"
#include "cadastral/entity_selection.h"
#include "cadastral/exchange_package.h"
#include "cadastral/relation_tables.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/selection_set.h"
#include "makedrawing/town_drawing.h"
#include "makedrawing/town_plan.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_text.h"
#include "platform/cad/documents.h"
#include "platform/cad/file_search.h"
#include "platform/cad/prompts.h"
#include "platform/text/encoding.h"
#include "platform/ui/answer_source.h"
#include "platform/win/root.h"

namespace {

namespace fs = std::filesystem;

// <chrono> does not compile with the GBK execution character set.
double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_ExchangePackage(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / "dero_bench_exchange_package";
    fs::remove_all(root);
    fs::create_directories(root / "d" / "out");
    platform::win::SetRoot(root.string());
    platform::cad::SetSupportPath({DERO_SOURCE_DIR "/samples/support"});
    cadastral::LoadConfigTables();
    acDocManager->appContextNewDocument(nullptr);
    makedrawing::Options options;
    options.parcels = static_cast<int>(state.range(0));
    options.attributes = true;
    makedrawing::DrawTown(makedrawing::PlanTown(options, {"141100", "141101", "141102"}), options);
    acedCommand(RTSTR, "zoom", RTSTR, "e", RTNONE);
    // Coded as a surveyor codes a town before exporting it.
    cadastral::AnnotationCoder().Run();
    bool packed = false;
    for (auto _ : state) {
        auto answers = platform::ui::UseAnswerQueue();
        answers->Push(platform::ui::PromptAnswer("0"));
        answers->Push(platform::ui::FolderAnswer("D:\\out"));
        answers->Push(platform::ui::PromptAnswer("3"));
        answers->Push(platform::ui::PromptAnswer("0"));
        answers->Push(platform::ui::PromptAnswer("bench"));  // the name, when the town has several districts
        cadastral::PELGARDBF();
        packed = fs::exists(root / "d" / "out" / "bench.zip") || !fs::is_empty(root / "d" / "out");
    }
    state.counters["packed"] = packed ? 1 : 0;
    if (!packed)
        state.SkipWithError(
            platform::text::GbkToUtf8(
                platform::cad::CommandLineText().substr(
                    platform::cad::CommandLineText().size() > 400 ? platform::cad::CommandLineText().size() - 400 : 0))
                .c_str());
    acDocManager->closeAll();
    platform::cad::ClearCommandLine();
    platform::win::SetRoot("");
    fs::remove_all(root);
}
BENCHMARK(BM_ExchangePackage)
    ->Name("PELGARDBF whole drawing")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Each relation table on its own, over the whole drawing's parcels, points and labels gathered as
// the export gathers them; the counters give each table's seconds and its share of the seven
// (fw_re_zj per parcel is timed too, outside the shares). At 100 000 parcels on one core of the
// build machine, others busy: jzx_re_gd 12.9 s (30 %, it reads every parcel's lines for the three
// tables that need them and makes the shared lines), jzx_re_jzd 9.7 s, zd_re_jzx 7.4 s, fw_re_zj
// 3.8 s (8.6 s per parcel), jzx_re_zj 3.5 s, zd_re_zj 3.4 s, jzd_re_zj 2.4 s.
void BM_RelationTables(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / "dero_bench_relation_tables";
    fs::remove_all(root);
    fs::create_directories(root / "d" / "out" / "bench");
    platform::win::SetRoot(root.string());
    platform::cad::SetSupportPath({DERO_SOURCE_DIR "/samples/support"});
    cadastral::LoadConfigTables();
    acDocManager->appContextNewDocument(nullptr);
    const makedrawing::Options options = bench_towns::PackageTown(static_cast<int>(state.range(0)));
    makedrawing::DrawTown(makedrawing::PlanTown(options, bench_towns::kHouseCodesOfOneClass), options);
    acedCommand(RTSTR, "zoom", RTSTR, "e", RTNONE);
    cadastral::AnnotationCoder().Run();

    using Writer = cadastral::TableOutcome (*)(cadastral::CRelationExport&, const cadastral::BoundaryPointIndex&);
    const std::pair<const char*, Writer> writers[] = {
        {"jzx_re_gd", cadastral::WriteJzxReGd},       {"zd_re_jzx", cadastral::WriteZdReJzx},
        {"jzx_re_jzd", cadastral::WriteJzxReJzd},     {"zd_re_zj", cadastral::WriteZdReZj},
        {"jzd_re_zj", cadastral::WriteJzdReZj},       {"jzx_re_zj", cadastral::WriteJzxReZj},
        {"fw_re_zj (whole)", cadastral::WriteFwReZj}, {"fw_re_zj (per parcel)", cadastral::WriteFwReZj}};
    for (auto _ : state) {
        cadastral::CRelationExport context;
        context.packageFolder = "D:\\out\\bench\\";
        context.wholeDrawing = true;
        drawingutil::SelectionSet parcels, points, labels;
        if (!cadastral::SelectByFilterAndCode(parcels.Fill(), "polyline,JZD", "300000"))
            parcels.Drop();
        for (int i = 0; i < parcels.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            std::string area, number;
            if (!parcels.At(i, entity, id))
                continue;
            ReadEntityXData(id, "QHDM", area, kXDataString, 0, true, false);
            ReadEntityXData(id, "MIRET", number, kXDataString, 1, true, false);
            context.parcels.push_back({id, area + number});
        }
        std::stable_sort(context.parcels.begin(), context.parcels.end(),
                         [](const auto& a, const auto& b) { return a.code < b.code; });
        if (!cadastral::SelectByFilterAndCode(points.Fill(), "circle,JZP", "301000"))
            points.Drop();
        for (int i = 0; i < points.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            if (points.At(i, entity, id))
                context.boundaryPoints.append(id);
        }
        if (!cadastral::SelectByFilterAndCode(labels.Fill(), "text,JZP", "301001"))
            labels.Drop();
        for (int i = 0; i < labels.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            AcDbText* text = nullptr;
            if (!labels.At(i, entity, id) || acdbOpenObject(text, id, AcDb::kForRead) != Acad::eOk)
                continue;
            context.notes.push_back({text->textStringConst(), id});
            text->close();
        }
        std::stable_sort(context.notes.begin(), context.notes.end(),
                         [](const auto& a, const auto& b) { return a.text < b.text; });
        const cadastral::BoundaryPointIndex index;
        double total = 0;
        std::vector<std::pair<std::string, double>> times;
        for (const auto& [name, write] : writers) {
            context.wholeDrawing = std::string(name) != "fw_re_zj (per parcel)";
            const double start = Now();
            const cadastral::TableOutcome outcome = write(context, index);
            const double seconds = Now() - start;
            if (outcome != cadastral::TableOutcome::Written)
                state.SkipWithError(name);
            times.emplace_back(name, seconds);
            if (std::string(name) != "fw_re_zj (per parcel)")
                total += seconds;
        }
        for (const auto& [name, seconds] : times) {
            state.counters[name + " s"] = seconds;
            state.counters[name + " %"] = total > 0 ? 100 * seconds / total : 0;
        }
    }
    acDocManager->closeAll();
    platform::cad::ClearCommandLine();
    platform::win::SetRoot("");
    fs::remove_all(root);
}
BENCHMARK(BM_RelationTables)
    ->Name("relation tables")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
