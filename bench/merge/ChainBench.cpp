// The chain by sheet name end to end through the driver, beside the fuzzy chain on the very same
// cells: 150 workbooks x 3 named sheets x 2,000 rows x 10 columns, all three sheets chosen. Goal:
// the chain costs no more than the fuzzy chain on those cells.
//
// MERGE_BENCH_CHAIN_FILES (default 150) and MERGE_BENCH_ROWS (default 2000) shrink the corpus.
#include "CorpusWriter.h"
#include "DriverRun.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> withCorpus(std::vector<std::string> args, const std::filesystem::path& root)
{
    const int files = bench::envInt("MERGE_BENCH_CHAIN_FILES", 150);
    const int rows = bench::envInt("MERGE_BENCH_ROWS", 2000);
    args.insert(args.end(), {"--stats", "--work", (root / "work").string()});
    for (const auto& p : bench::writeCorpus(root / "corpus", files, 3, rows))
        args.push_back(p.string());
    return args;
}

void ChainBySheetNameEndToEnd(benchmark::State& state)
{
    const std::filesystem::path root = bench::benchRoot();
    bench::runDriver(state,
                     withCorpus({MERGE_RUN_PATH, "--mode", "chain", "--sheet", "数据1:1:1", "--sheet", "数据2:1:1",
                                 "--sheet", "数据3:1:1"},
                                root),
                     root);
}

// The reference: the fuzzy chain over the same three sheets of the same files.
void FuzzyChainSameCells(benchmark::State& state)
{
    const std::filesystem::path root = bench::benchRoot();
    bench::runDriver(state, withCorpus({MERGE_RUN_PATH, "--mode", "fuzzy", "--header", "1", "--footer", "1"}, root),
                     root);
}

BENCHMARK(FuzzyChainSameCells)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ChainBySheetNameEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
