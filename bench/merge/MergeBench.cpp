// The fuzzy chain end to end through the driver: a child process reads, merges and writes; its
// own figures split the time, and its peak memory comes from the kernel.
//
// MERGE_BENCH_FILES (default 200) and MERGE_BENCH_ROWS (default 2000) shrink the corpus for a
// quick look; MERGE_BENCH_DIR keeps the corpus between runs (default: a folder in /tmp).
#include "CorpusWriter.h"
#include "DriverRun.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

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
    bench::runDriver(state, args, root);
}

BENCHMARK(FuzzyChainEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
