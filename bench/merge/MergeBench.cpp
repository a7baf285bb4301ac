// The fuzzy chain end to end through the driver: a child process reads, merges and writes; its
// own figures split the time, and its peak memory comes from the kernel.
//
// MERGE_BENCH_FILES (default 200) and MERGE_BENCH_ROWS (default 2000) shrink the corpus for a
// quick look; MERGE_BENCH_DIR keeps the corpus between runs (default: a folder in /tmp).
#include "CorpusWriter.h"

#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Cell.h"
#include "sheet/model/SharedTables.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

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

// Formula evaluation inside the run, timed again in this process: results missing from each
// source on opening, then every formula of the result before it is written.
double evaluationSeconds(const std::vector<std::filesystem::path>& sources, const std::string& runOutput)
{
    std::filesystem::path result;
    for (const std::string& file : {runOutput + ".out", runOutput + ".err"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("result: ", 0) == 0)
                result = line.substr(8);
    }
    double seconds = 0;
    auto timed = [&](const std::filesystem::path& path, bool all) {
        sheet::SharedTables tables;
        auto book = sheet::io::readWorkbook(path, tables);
        const auto started = std::chrono::steady_clock::now();
        if (all)
            sheet::formula::eval::recalculate(*book);
        else
            sheet::formula::eval::computeMissingResults(*book);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    for (const auto& p : sources)
        timed(p, false);
    if (!result.empty() && std::filesystem::exists(result))
        timed(result, true);
    return seconds;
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
        // Goal: evaluation adds at most 20 % to the chain's time.
        const double evalSeconds = evaluationSeconds(corpus, (root / "merge-run").string());
        state.counters["eval_s"] = evalSeconds;
        state.counters["eval_share"] = run.wallSeconds > evalSeconds ? evalSeconds / (run.wallSeconds - evalSeconds) : 0;
        state.counters["eval_share_goal"] = 0.20;
        // Keep the work folder small: each run leaves one result.
        std::filesystem::remove_all(root / "work" / "TEMP");
    }
}

BENCHMARK(FuzzyChainEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
