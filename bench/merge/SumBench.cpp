// The sum by sheet name end to end through the driver, next to the two yardsticks its goal names:
// reading the same files only, and an openpyxl script that sums them (bench/merge/sum_openpyxl.py).
//
// MERGE_BENCH_FILES (default 150) and MERGE_BENCH_ROWS (default 2000) shrink the corpus for a
// quick look; MERGE_BENCH_DIR keeps the corpus between runs (default: a folder in /tmp);
// MERGE_BENCH_SKIP_OPENPYXL=1 leaves the slow openpyxl run out.
#include "ChildRun.h"
#include "DriverRun.h"
#include "CorpusWriter.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>

namespace {

// The corpus and the --sum-sheet and --sheet arguments all use this count, and the names 数据1 to
// 数据3 built below match the sheet names writeCorpus gives.
constexpr int kSheets = 3;
constexpr double kSpeedupGoal = 30;  // at least this many times faster than openpyxl
constexpr double kReadRatioGoal = 2; // under this many times the time to only read the files

struct ReadOnly {
    double wallSeconds = 0;
    double cpuSeconds = 0;  // this process's processor time: steadier than the wall on a busy machine
};

// Reads every workbook in this process and discards it, giving the time the sum is measured
// against. std::clock counts this whole process's processor time.
ReadOnly readOnly(const std::vector<std::filesystem::path>& corpus)
{
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpuStarted = std::clock();
    for (const auto& path : corpus) {
        // A fresh SharedTables per file means no file starts with another file's interned entries.
        sheet::SharedTables tables;
        // DoNotOptimize keeps the read from being dropped as unused work.
        benchmark::DoNotOptimize(sheet::io::readWorkbook(path, tables));
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
            double(std::clock() - cpuStarted) / CLOCKS_PER_SEC};
}

void SumEndToEnd(benchmark::State& state)
{
    const int files = bench::envInt("MERGE_BENCH_FILES", 150);
    const int rows = bench::envInt("MERGE_BENCH_ROWS", 2000);
    const char* dir = std::getenv("MERGE_BENCH_DIR");
    // Follows the same rule as bench::benchRoot: MERGE_BENCH_DIR, or else merge-bench in the
    // temporary directory.
    const std::filesystem::path root = dir ? dir : std::filesystem::temp_directory_path() / "merge-bench";
    const auto corpus = bench::writeCorpus(root / "corpus", files, kSheets, rows);

    std::vector<std::string> args = {MERGE_RUN_PATH, "--mode", "sum", "--stats", "--work", (root / "work").string()};
    std::vector<std::string> script = {"/usr/bin/python3", SUM_OPENPYXL_SCRIPT, "--out",
                                       (root / "openpyxl-sum.xlsx").string()};
    for (int s = 1; s <= kSheets; ++s) {
        const std::string name = "数据" + std::to_string(s);
        args.insert(args.end(), {"--sum-sheet", name});
        script.insert(script.end(), {"--sheet", name});
    }
    // In both command lines the paths come after all options, with the same files in the same
    // order for the driver and the script.
    for (const auto& p : corpus) {
        args.push_back(p.string());
        script.push_back(p.string());
    }
    const std::string out = (root / "merge-run.out").string();
    const std::string err = (root / "merge-run.err").string();

    for (auto _ : state) {
        // The read-only pass repeats inside each iteration, just before the driver, but only the
        // driver's wall time becomes the iteration time.
        const ReadOnly reading = readOnly(corpus);
        const bench::ChildRun run = bench::runChild(args, out, err);
        state.SetIterationTime(run.wallSeconds);
        if (run.status != 0) {
            state.SkipWithError("merge-run failed; see merge-run.err beside the corpus");
            return;
        }
        const bench::DriverStats stats = bench::readDriverStats(err);
        state.counters["source_cells"] = double(stats.sourceCells);
        state.counters["cpu_s"] = run.cpuSeconds;
        state.counters["read_s"] = stats.read;
        state.counters["merge_s"] = stats.merge;
        state.counters["write_s"] = stats.write;
        state.counters["peak_MiB"] = double(run.peakKiB) / 1024.0;
        state.counters["read_only_s"] = reading.wallSeconds;
        // Ratios above 1 mean the sum takes longer than reading alone. A 3 s sum against 1.5 s of
        // reading gives 2, which does not meet the goal of staying under kReadRatioGoal.
        state.counters["x_read_only"] = run.wallSeconds / reading.wallSeconds;
        state.counters["x_read_only_cpu"] = run.cpuSeconds / reading.cpuSeconds;
        std::printf("sum: %.2f s (%.2f s processor), peak %.0f MiB\n", run.wallSeconds, run.cpuSeconds,
                    double(run.peakKiB) / 1024.0);
        std::printf("only reading the same files: %.2f s (%.2f s processor) -> the sum takes %.2f times as long "
                    "(%.2f by processor time; goal: under %.0f)\n",
                    reading.wallSeconds, reading.cpuSeconds, run.wallSeconds / reading.wallSeconds,
                    run.cpuSeconds / reading.cpuSeconds, kReadRatioGoal);

        // Any value of the variable, even an empty one, skips the script; only its absence runs
        // it.
        if (std::getenv("MERGE_BENCH_SKIP_OPENPYXL") == nullptr) {
            const bench::ChildRun py = bench::runChild(script, (root / "openpyxl.out").string(),
                                                       (root / "openpyxl.err").string());
            if (py.status == 0) {
                state.counters["openpyxl_s"] = py.wallSeconds;
                // Ratios above 1 favour the sum. A 60 s script against a 2 s sum gives 30, which
                // just meets kSpeedupGoal.
                state.counters["x_faster_than_openpyxl"] = py.wallSeconds / run.wallSeconds;
                state.counters["x_faster_than_openpyxl_cpu"] = py.cpuSeconds / run.cpuSeconds;
                std::printf("openpyxl script: %.2f s (%.2f s processor) -> the sum is %.1f times faster (%.1f by "
                            "processor time; goal: at least %.0f)\n",
                            py.wallSeconds, py.cpuSeconds, py.wallSeconds / run.wallSeconds,
                            py.cpuSeconds / run.cpuSeconds, kSpeedupGoal);
            } else {
                std::printf("openpyxl script failed; see openpyxl.err beside the corpus\n");
            }
        }
        // Removes what this run left under the work folder before the next iteration starts the
        // driver again, as runDriver does.
        std::filesystem::remove_all(root / "work" / "TEMP");
    }
}

BENCHMARK(SumEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
