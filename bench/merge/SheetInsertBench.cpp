// The sheet insert end to end through the driver, on the two corpora its goal names, against
// gnumeric's `ssconvert --merge-to` on the same files.
//
// Goal: at least 10 times faster than ssconvert --merge-to, with peak memory under 3 times the
// result's cell count x 40 bytes. ssconvert is slow (minutes on the full corpora), so it runs on
// the first INSERT_BENCH_COMPARE_FILES files (default 10; 0 leaves it out) and our driver runs on
// both that part and the whole corpus: the part gives the like-for-like ratio, the two sizes the
// scaling. MERGE_BENCH_DIR keeps the corpora between runs (default: a folder in /tmp).
#include "ChildRun.h"
#include "DriverRun.h"
#include "CorpusWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool haveSsconvert()
{
    return std::system("command -v ssconvert >/dev/null 2>&1") == 0;
}

// One run of our driver over `files`; false when it failed.
bool runInsert(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files,
               bench::ChildRun& run, bench::DriverStats& stats)
{
    const auto out = root / "insert-out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::vector<std::string> args = {MERGE_RUN_PATH, "--mode", "insert", "--stats", "--output", out.string(),
                                     "--work", (root / "work").string()};
    for (const auto& p : files)
        args.push_back(p.string());
    run = bench::runChild(args, (root / "insert.out").string(), (root / "insert.err").string());
    stats = bench::readDriverStats((root / "insert.err").string());
    const bool ok = run.status == 0 && stats.sourceCells > 0;
    std::filesystem::remove_all(out);
    return ok;
}

void SheetInsertEndToEnd(benchmark::State& state)
{
    const int files = int(state.range(0)), sheets = int(state.range(1)), rows = int(state.range(2));
    const std::filesystem::path root = bench::benchRoot();
    const auto corpus = bench::writeCorpus(root / "corpus", files, sheets, rows);
    const int compare = std::min(bench::envInt("INSERT_BENCH_COMPARE_FILES", 10), files);
    const std::vector<std::filesystem::path> part(corpus.begin(), corpus.begin() + compare);

    for (auto _ : state) {
        bench::ChildRun run;
        bench::DriverStats stats;
        if (!runInsert(root, corpus, run, stats)) {
            state.SkipWithError("merge-run failed; see insert.err beside the corpus");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        const double resultCells = double(stats.resultCells);
        const double memoryGoalBytes = 3.0 * resultCells * 40.0;
        state.counters["result_cells"] = resultCells;
        state.counters["cpu_s"] = run.cpuSeconds;
        state.counters["read_s"] = stats.read;
        state.counters["merge_s"] = stats.merge;
        state.counters["write_s"] = stats.write;
        state.counters["cells_per_s"] = resultCells / run.wallSeconds;
        state.counters["peak_MiB"] = double(run.peakKiB) / 1024.0;
        state.counters["peak_goal_MiB"] = memoryGoalBytes / (1024.0 * 1024.0);
        state.counters["peak_of_goal"] = double(run.peakKiB) * 1024.0 / memoryGoalBytes;

        if (compare <= 0 || !haveSsconvert())
            continue;
        bench::ChildRun ours;
        bench::DriverStats partStats;
        if (!runInsert(root, part, ours, partStats)) {
            state.SkipWithError("merge-run failed on the comparison part");
            return;
        }
        const auto merged = root / "ssconvert-merged.xlsx";
        std::filesystem::remove(merged);
        std::vector<std::string> args = {"ssconvert", "--merge-to=" + merged.string()};
        for (const auto& p : part)
            args.push_back(p.string());
        const bench::ChildRun theirs =
            bench::runChild(args, (root / "ssconvert.out").string(), (root / "ssconvert.err").string());
        std::filesystem::remove(merged);
        if (theirs.status != 0) {
            state.SkipWithError("ssconvert --merge-to failed; see ssconvert.err beside the corpus");
            return;
        }
        state.counters["cmp_files"] = compare;
        state.counters["cmp_ours_s"] = ours.wallSeconds;
        state.counters["cmp_ours_cpu_s"] = ours.cpuSeconds;
        state.counters["cmp_ours_MiB"] = double(ours.peakKiB) / 1024.0;
        state.counters["cmp_ssconvert_s"] = theirs.wallSeconds;
        state.counters["cmp_ssconvert_cpu_s"] = theirs.cpuSeconds;
        state.counters["cmp_ssconvert_MiB"] = double(theirs.peakKiB) / 1024.0;
        // Goal: 10 or more, in processor time (the wall clock of a shared machine says less).
        state.counters["speedup_cpu"] = ours.cpuSeconds > 0 ? theirs.cpuSeconds / ours.cpuSeconds : 0;
        state.counters["speedup_wall"] = ours.wallSeconds > 0 ? theirs.wallSeconds / ours.wallSeconds : 0;
        // ssconvert's time scaled up to the whole corpus, for the figures (about 90 s and 470 s).
        state.counters["ssconvert_full_est_s"] = theirs.wallSeconds * double(files) / double(compare);
    }
}

// 150 workbooks x 3 sheets x 2,000 rows, and 50 workbooks x 1 sheet x 100,000 rows, 10 columns each.
BENCHMARK(SheetInsertEndToEnd)
    ->Args({150, 3, 2000})
    ->Args({50, 1, 100000})
    ->ArgNames({"files", "sheets", "rows"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
