// The fuzzy chain end to end through the driver: a child process reads, merges and writes; its
// own figures split the time, and its peak memory comes from the kernel.
//
// MERGE_BENCH_FILES (default 200) and MERGE_BENCH_ROWS (default 2000) shrink the corpus for a
// quick look; MERGE_BENCH_DIR keeps the corpus between runs (default: a folder in /tmp).
#include "ChildRun.h"
#include "CorpusWriter.h"

#include "sheet/model/Cell.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

void FuzzyChainEndToEnd(benchmark::State& state)
{
    const int files = envInt("MERGE_BENCH_FILES", 200);
    const int rows = envInt("MERGE_BENCH_ROWS", 2000);
    const char* dir = std::getenv("MERGE_BENCH_DIR");
    const std::filesystem::path root = dir ? dir : std::filesystem::temp_directory_path() / "merge-bench";
    const auto corpus = bench::writeCorpus(root / "corpus", files, 2, rows);

    std::vector<std::string> args = {MERGE_RUN_PATH, "--mode", "fuzzy", "--header", "1", "--footer", "1",
                                     "--stats", "--work", (root / "work").string()};
    for (const auto& p : corpus)
        args.push_back(p.string());
    const std::string out = (root / "merge-run.out").string();
    const std::string err = (root / "merge-run.err").string();

    for (auto _ : state) {
        const bench::ChildRun run = bench::runChild(args, out, err);
        state.SetIterationTime(run.wallSeconds);
        if (run.status != 0) {
            state.SkipWithError("merge-run failed; see merge-run.err beside the corpus");
            return;
        }
        bench::DriverStats stats;
        bench::readDriverStats(err, stats);
        const double read = stats.read, merge = stats.merge, write = stats.write;
        const double sourceCells = double(stats.sourceCells), resultCells = double(stats.resultCells);
        const double resultCellBytes = double(resultCells) * sizeof(sheet::Cell);
        state.counters["source_cells"] = double(sourceCells);
        state.counters["cells_per_s"] = double(sourceCells) / run.wallSeconds;
        // On a shared machine the processor time tells more than the wall clock.
        state.counters["cpu_s"] = run.cpuSeconds;
        state.counters["cells_per_cpu_s"] = run.cpuSeconds > 0 ? double(sourceCells) / run.cpuSeconds : 0;
        state.counters["read_s"] = read;
        state.counters["merge_s"] = merge;
        state.counters["write_s"] = write;
        state.counters["read_cells_per_s"] = read > 0 ? double(sourceCells) / read : 0;
        state.counters["merge_cells_per_s"] = merge > 0 ? double(sourceCells) / merge : 0;
        state.counters["write_cells_per_s"] = write > 0 ? double(resultCells) / write : 0;
        state.counters["peak_MiB"] = double(run.peakKiB) / 1024.0;
        state.counters["peak_per_result_cells"] = resultCellBytes > 0 ? double(run.peakKiB) * 1024.0 / resultCellBytes : 0;
        // Keep the work folder small: each run leaves one result.
        std::filesystem::remove_all(root / "work" / "TEMP");
    }
}

BENCHMARK(FuzzyChainEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
