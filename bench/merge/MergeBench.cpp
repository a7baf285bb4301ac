// The fuzzy chain end to end through the driver: a child process reads, merges and writes; its
// own figures split the time, and its peak memory comes from the kernel.
//
// MERGE_BENCH_FILES (default 200) and MERGE_BENCH_ROWS (default 2000) shrink the corpus for a
// quick look; MERGE_BENCH_DIR keeps the corpus between runs (default: a folder in /tmp).
#include "CorpusWriter.h"
#include "DriverRun.h"

#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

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
    const int files = bench::envInt("MERGE_BENCH_FILES", 200);
    const int rows = bench::envInt("MERGE_BENCH_ROWS", 2000);
    const std::filesystem::path root = bench::benchRoot();
    const auto corpus = bench::writeCorpus(root / "corpus", files, 2, rows);

    std::vector<std::string> args = {MERGE_RUN_PATH, "--mode", "fuzzy", "--header", "1", "--footer", "1",
                                     "--stats", "--work", (root / "work").string()};
    for (const auto& p : corpus)
        args.push_back(p.string());
    bench::runDriver(state, args, root, [&](benchmark::State& st, double wallSeconds) {
        // Goal: evaluation adds at most 20 % to the chain's time.
        const double evalSeconds = evaluationSeconds(corpus, (root / "merge-run").string());
        st.counters["eval_s"] = evalSeconds;
        st.counters["eval_share"] = wallSeconds > evalSeconds ? evalSeconds / (wallSeconds - evalSeconds) : 0;
        st.counters["eval_share_goal"] = 0.20;
    });
}

BENCHMARK(FuzzyChainEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
