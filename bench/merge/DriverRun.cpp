#include "DriverRun.h"

#include "sheet/model/Cell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace bench {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

std::filesystem::path benchRoot()
{
    const char* dir = std::getenv("MERGE_BENCH_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "merge-bench";
}

namespace {

struct ChildRun {
    int status = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

ChildRun runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        rusage usage{};
        wait4(pid, &run.status, 0, &usage);
        run.peakKiB = usage.ru_maxrss;
        run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

} // namespace

void runDriver(benchmark::State& state, const std::vector<std::string>& args, const std::filesystem::path& root)
{
    const std::string out = (root / "merge-run.out").string();
    const std::string err = (root / "merge-run.err").string();
    for (auto _ : state) {
        const ChildRun run = runChild(args, out, err);
        state.SetIterationTime(run.wallSeconds);
        if (run.status != 0) {
            state.SkipWithError("merge-run failed; see merge-run.err beside the corpus");
            return;
        }
        double read = 0, merge = 0, write = 0;
        unsigned long long sourceCells = 0, resultCells = 0;
        std::ifstream errors(err);
        std::string line;
        while (std::getline(errors, line))
            if (std::sscanf(line.c_str(), "stats: read %lf s, merge %lf s, write %lf s, source cells %llu, result cells %llu",
                            &read, &merge, &write, &sourceCells, &resultCells) == 5)
                break;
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

} // namespace bench
