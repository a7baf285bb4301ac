// Recalculates a generated result of 1,000,000 formula cells (100,000 rows x 10 formulas: row-local
// arithmetic, SUM over row ranges, VLOOKUP/INDEX-MATCH/COUNTIF into a 500-row table on another
// sheet, IF/ROUND/TEXT/string functions, and a few whole-column sums) and reports the time per
// formula cell and the memory the evaluation adds: "peak B/formula" is the growth of the resident
// set's high-water mark during the evaluation.
//
// Goal (end to end): evaluation adds at most 20 % to the fuzzy chain's time; bench_merge reports
// that share as eval_share.
#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <string>

using namespace sheet;

namespace {

constexpr RowIndex kRows = 100'000;
constexpr RowIndex kTableRows = 500;
constexpr double kFormulas = double(kRows) * 10 + 4;   // columns D to M, and the sums

std::unique_ptr<Workbook> generate(SharedTables& t)
{
    auto book = std::make_unique<Workbook>(t, FileFormat::Xlsx);
    Worksheet& ws = book->appendSheet("汇总");
    Worksheet& table = book->appendSheet("价目");
    for (RowIndex r = 0; r < kTableRows; ++r) {
        table.setString(r, 0, "P" + std::to_string(r));
        table.setNumber(r, 1, 1.5 + r % 37);
    }
    // Results a source carried: stale once the block moved, as in a merge.
    Cell cached;
    cached.type = CellType::Number;
    cached.v.number = 1;
    for (RowIndex r = 0; r < kRows; ++r) {
        const std::string n = std::to_string(r + 1);
        ws.setString(r, 0, "P" + std::to_string(r % kTableRows));
        ws.setNumber(r, 1, double(r % 97));
        ws.setNumber(r, 2, 0.25 * (r % 13));
        ws.setFormula(r, 3, "B" + n + "*C" + n + "+1", cached);
        ws.setFormula(r, 4, "SUM(B" + n + ":D" + n + ")", cached);
        ws.setFormula(r, 5, "VLOOKUP(A" + n + ",价目!$A$1:$B$500,2,FALSE)", cached);
        ws.setFormula(r, 6, "INDEX(价目!$B$1:$B$500,MATCH(A" + n + ",价目!$A$1:$A$500,0))*B" + n, cached);
        ws.setFormula(r, 7, "IF(E" + n + ">50,\"高\",\"低\")", cached);
        ws.setFormula(r, 8, "ROUND(E" + n + "/3,2)", cached);
        ws.setFormula(r, 9, "TEXT(I" + n + ",\"0.00\")&\"元\"", cached);
        ws.setFormula(r, 10, "COUNTIF(价目!$B$1:$B$40,\">\"&C" + n + ")", cached);
        ws.setFormula(r, 11, "IFERROR(D" + n + "/B" + n + ",0)", cached);
        ws.setFormula(r, 12, "LEFT(A" + n + ",2)&LEN(A" + n + ")", cached);
    }
    for (ColIndex c = 3; c < 7; ++c)
        ws.setFormula(kRows + 1, c, "SUM(" + std::string(1, char('A' + c)) + ":" + std::string(1, char('A' + c)) + ")", cached);
    return book;
}

long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

void BM_RecalculateMillionFormulas(benchmark::State& state)
{
    SharedTables tables;
    double peak = 0;
    std::size_t computed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto book = generate(tables);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long baseKb = statusKb("VmRSS:");
        state.ResumeTiming();
        const auto counts = formula::eval::recalculate(*book);
        state.PauseTiming();
        peak = double(statusKb("VmHWM:") - baseKb) * 1024;
        computed = counts.computed;
        book.reset();
        state.ResumeTiming();
    }
    state.counters["formulas"] = double(computed);
    state.counters["ns/formula"] = benchmark::Counter(kFormulas * 1e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                            | benchmark::Counter::kInvert);
    state.counters["peak B/formula"] = peak / kFormulas;
}

} // namespace

BENCHMARK(BM_RecalculateMillionFormulas)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
