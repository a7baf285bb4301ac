/*
 * Shared helpers for the driver benchmarks. envInt and benchRoot read settings from the
 * environment. runDriver runs the driver as a child each iteration, reads its --stats line from
 * the error file, and turns that line and the kernel's figures into benchmark counters.
 */
#include "DriverRun.h"

#include "ChildRun.h"

#include "sheet/model/Cell.h"

#include <cstdlib>
#include <string>

namespace bench {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    // std::atoi gives 0 for text that is not a number, so a variable that is set but unreadable
    // yields 0, not fallback.
    return text ? std::atoi(text) : fallback;
}

std::filesystem::path benchRoot()
{
    const char* dir = std::getenv("MERGE_BENCH_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "merge-bench";
}

void runDriver(benchmark::State& state, const std::vector<std::string>& args, const std::filesystem::path& root,
               const std::function<void(benchmark::State&, double wallSeconds)>& extra)
{
    const std::string out = (root / "merge-run.out").string();
    const std::string err = (root / "merge-run.err").string();
    for (auto _ : state) {
        const ChildRun run = runChild(args, out, err);
        // The benchmarks use manual time, so the child's wall clock, spawn and wait included,
        // becomes the iteration's time.
        state.SetIterationTime(run.wallSeconds);
        if (run.status != 0) {
            state.SkipWithError("merge-run failed; see merge-run.err beside the corpus");
            return;
        }
        const DriverStats stats = readDriverStats(err);
        const double read = stats.read, merge = stats.merge, write = stats.write;
        const unsigned long long sourceCells = stats.sourceCells, resultCells = stats.resultCells;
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
        // This is the peak resident bytes divided by resultCells x sizeof(sheet::Cell). A value of
        // 2 means the peak was twice what the result's cells alone take up in that form.
        state.counters["peak_per_result_cells"] = resultCellBytes > 0 ? double(run.peakKiB) * 1024.0 / resultCellBytes : 0;
        // extra runs before the TEMP folder is removed below, so any result it reads from the work
        // folder still exists.
        if (extra)
            extra(state, run.wallSeconds);
        // Keep the work folder small: each run leaves one result.
        std::filesystem::remove_all(root / "work" / "TEMP");
    }
}

} // namespace bench
