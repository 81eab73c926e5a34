// The whole export by category of a generated town into its ten files and project, on a temporary
// machine root, with the templates of samples/support.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gisexchange/category_export.h"
#include "gisexchange/config_tables.h"
#include "makedrawing/category_features.h"
#include "makedrawing/town_drawing.h"
#include "makedrawing/town_plan.h"
#include "platform/cad/db_database.h"
#include "platform/cad/file_search.h"
#include "platform/ui/answer_source.h"
#include "platform/win/root.h"

namespace {

// The machine of the run: a root with the templates on the search path.
struct Machine {
    // Creates a temporary root with the templates copied into c/support and d/out for output. It
    // sets the root before the C:\support search path and the template data are loaded.
    Machine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_category_export_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root = pattern;
        const std::filesystem::path support = root / "c" / "support";
        std::filesystem::create_directories(support);
        std::filesystem::create_directories(root / "d" / "out");
        // Only regular files are copied, so subfolders of samples/support are skipped.
        for (const auto& entry : std::filesystem::directory_iterator(DERO_SOURCE_DIR "/samples/support"))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), support / entry.path().filename());
        platform::win::SetRoot(root.string());
        platform::cad::SetSupportPath({"C:\\support"});
        gisexchange::LoadTemplateData();
        // Held so each benchmark run can queue answers for the export's prompts.
        answers = platform::ui::UseAnswerQueue();
    }
    // The Machine is a function-local static, so the temporary tree is removed at program exit.
    ~Machine() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
    std::shared_ptr<platform::ui::AnswerQueue> answers;
};

// Builds each town size once into a static map and makes it the working database on every call.
AcDbDatabase* TownOf(int parcels) {
    static std::map<int, std::unique_ptr<AcDbDatabase>> towns;
    // On the first call for a size, operator[] inserts an empty pointer, which triggers the build
    // below.
    auto& db = towns[parcels];
    if (!db) {
        db = std::make_unique<AcDbDatabase>();
        // Set before drawing so the town is drawn into this database.
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        makedrawing::Options options;
        options.parcels = parcels;
        const makedrawing::TownPlan plan = makedrawing::PlanTown(options, {"141100", "141200", "141300"});
        makedrawing::DrawTown(plan);
        makedrawing::DrawCategoryFeatures(plan, options.seed);
    }
    // Set again for a cached town, since another size may have been made working since.
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    return db.get();
}

void BM_ExportByCategory(benchmark::State& state) {
    static Machine machine;
    // The town is built before the timed loop, so drawing it is never timed.
    TownOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Answers the export's folder and name prompts, queued anew for each export.
        machine.answers->Push(platform::ui::FolderAnswer("D:\\out"));
        machine.answers->Push(platform::ui::PromptAnswer("TOWN"));
        gisexchange::ExportByCategory();
    }
    state.counters["parcels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ExportByCategory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
