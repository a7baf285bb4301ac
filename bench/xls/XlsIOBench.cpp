// A million cells inside the .xls grid (62,500 rows x 16 columns): numbers, short Chinese and
// Latin texts, two formula columns with cached results and a date column. Reports cells per
// second for writing and reading, and the file's bytes per cell.
#include "sheet/io/xls/XlsIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace sheet;

namespace {

// 62,500 rows × 16 columns = 1,000,000 cells, which is kCells; it is a double so the rate counters
// can use it directly.
constexpr RowIndex kRows = 62500;
constexpr ColIndex kCols = 16;
constexpr double kCells = double(kRows) * kCols;

// Every row fills all 16 columns, so a complete read-back holds exactly kCells cells, which
// BM_ReadXls checks.
void fillCorpus(Workbook& book)
{
    SharedTables& t = book.tables();
    Style date;
    date.numFmt = t.styles.internNumFmt("yyyy-mm-dd");
    // Interned once and reused as the style of every cell in column 5.
    const std::uint32_t dateStyle = t.styles.intern(date);
    Worksheet& ws = book.appendSheet("数据");
    for (RowIndex r = 0; r < kRows; ++r) {
        const std::string n = std::to_string(r + 1);
        ws.setNumber(r, 0, r + 1);
        ws.setNumber(r, 1, r * 0.25);
        ws.setNumber(r, 2, r * 1.1);
        ws.setString(r, 3, "item" + std::to_string(r % 500));
        ws.setString(r, 4, "项目" + std::to_string(r % 800));
        // Serial numbers cycle through 3650 values starting at 43000.
        ws.setNumber(r, 5, 43000 + r % 3650, dateStyle);
        Cell product;
        product.type = CellType::Number;
        // The cached result matches the formula: for r = 3 it is 4 × 0.75 = 3.
        product.v.number = (r + 1) * (r * 0.25);
        // The reference row is n = r + 1 because the loop index starts at 0 and A1 rows start at
        // 1: r = 0 gives "A1*B1".
        ws.setFormula(r, 6, "A" + n + "*B" + n, product);
        ws.setNumber(r, 7, r % 97);
        ws.setString(r, 8, "客户" + std::to_string(r));
        ws.setNumber(r, 9, r / 7.0);
        ws.setNumber(r, 10, -double(r));
        ws.setString(r, 11, "code-" + std::to_string(r % 3000));
        Cell sum;
        sum.type = CellType::Number;
        // The same sum the formula computes: r = 0 gives 1 + 0 + 0 = 1.
        sum.v.number = (r + 1) + r * 0.25 + r * 1.1;
        ws.setFormula(r, 12, "SUM(A" + n + ":C" + n + ")", sum);
        ws.setNumber(r, 13, r * 3);
        ws.setString(r, 14, r % 2 ? "是" : "否");
        ws.setNumber(r, 15, 1e6 + r);
    }
}

std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() / "xls_io_bench.xls";
}

void BM_WriteXls(benchmark::State& state)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    // The workbook is filled before the loop, so only writeXls is timed; every iteration
    // overwrites the same file.
    fillCorpus(book);
    const auto path = benchFile();
    for (auto _ : state)
        io::xls::writeXls(book, path);
    // The counter is iteration-invariant, so it becomes kCells times the number of iterations
    // divided by elapsed time: cells per second.
    state.counters["cells/s"] = benchmark::Counter(kCells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/cell"] = double(std::filesystem::file_size(path)) / kCells;
}
BENCHMARK(BM_WriteXls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadXls(benchmark::State& state)
{
    const auto path = benchFile();
    {
        SharedTables tables;
        Workbook book(tables, FileFormat::Xls);
        fillCorpus(book);
        io::xls::writeXls(book, path);
    }
    for (auto _ : state) {
        // Fresh tables for each read, so nothing interned by one iteration carries over to the
        // next.
        SharedTables tables;
        auto book = io::xls::readXls(path, tables);
        std::size_t cells = 0;
        const Worksheet& ws = book->sheet(0);
        for (RowIndex r = 0; r < ws.rowCount(); ++r)
            cells += ws.row(r)->cells.size();
        // A short count ends the benchmark with an error instead of reporting a rate for a partial
        // read.
        if (cells != std::size_t(kCells)) {
            state.SkipWithError("the workbook read back incomplete");
            break;
        }
    }
    state.counters["cells/s"] = benchmark::Counter(kCells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/cell"] = double(std::filesystem::file_size(path)) / kCells;
}
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
