// Reads and writes a generated workbook of 100,000 rows x 10 columns (numbers, short Chinese and
// Latin texts, a formula column with cached results, a date column) and reports cells per second
// and memory: "peak B/cell" is the growth of the resident set's high-water mark during the run,
// "model B/cell" the heap the loaded workbook keeps.
//
// The timed reads reuse memory that earlier reads freed, as reading one source after another in a
// merge does; "cold cells/s" is the first read of the process, into fresh pages.
//
// The file read is our own writer's output, laid out as spreadsheet programs save it (texts in
// the shared string table).
#include "sheet/engine/CopyBuffer.h"
#include "sheet/io/csv/CsvIO.h"
#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/io/xlsx/XlsxWriter.h"
#include "sheet/model/SharedTables.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace sheet;

namespace {

constexpr RowIndex kRows = 100'000;
constexpr ColIndex kCols = 10;
constexpr double kCells = double(kRows) * kCols;

const char* const kProducts[] = {"苹果", "香蕉", "橙子", "葡萄", "西瓜", "草莓", "芒果", "菠萝"};

std::unique_ptr<Workbook> generate(SharedTables& t)
{
    Style date;
    date.numFmt = t.styles.internNumFmt("yyyy-mm-dd");
    const std::uint32_t dateStyle = t.styles.intern(date);
    auto book = std::make_unique<Workbook>(t, FileFormat::Xlsx);
    Worksheet& ws = book->appendSheet("数据");
    Cell cached;
    cached.type = CellType::Number;
    for (RowIndex r = 0; r < kRows; ++r) {
        const std::string row = std::to_string(r + 1);
        ws.setNumber(r, 0, r + 1);
        ws.setString(r, 1, kProducts[r % 8]);
        ws.setString(r, 2, "item-" + std::to_string(r % 1000));
        ws.setNumber(r, 3, (r % 977) * 1.25);
        cached.v.number = (r + 1) + (r % 977) * 1.25;
        ws.setFormula(r, 4, "A" + row + "+D" + row, cached);
        ws.setNumber(r, 5, 45000 + r % 365, dateStyle);
        ws.setNumber(r, 6, r * 0.001);
        ws.setString(r, 7, std::string("客户") + std::to_string(r % 2000));
        ws.setNumber(r, 8, -double(r));
        ws.setString(r, 9, "ORD" + row);
    }
    return book;
}

std::filesystem::path benchFile(const char* name)
{
    return std::filesystem::temp_directory_path() / name;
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

// Starts a fresh high-water mark of the resident set (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct MemoryProbe {
    long baseKb;
    std::size_t baseHeap;
    MemoryProbe()
    {
        malloc_trim(0);
        resetPeak();
        baseKb = statusKb("VmRSS:");
        baseHeap = heapInUse();
    }
    double peakBytes() const { return double(statusKb("VmHWM:") - baseKb) * 1024; }
    double heapBytes() const { return double(heapInUse()) - double(baseHeap); }
    // Large blocks live in mappings of their own, outside the arena's count.
    static std::size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Writing with the given number of deflate threads (0: one per core). "cells/s per core" divides
// by the processor time of all threads, so it is what one core manages; the goal is at least
// 5 M cells per second per core.
void BM_WriteXlsx(benchmark::State& state)
{
    const auto threads = unsigned(state.range(0));
    SharedTables tables;
    const auto book = generate(tables);
    const auto path = benchFile("sheet_io_bench_write.xlsx");
    double peak = 0;
    {
        MemoryProbe probe;
        io::xlsx::XlsxWriter(*book, path, threads).write();
        peak = probe.peakBytes();
    }
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state)
        io::xlsx::XlsxWriter(*book, path, threads).write();
    const double cpu = processCpuSeconds() - cpuBefore;
    std::filesystem::remove(path);
    const double cells = kCells * double(state.iterations());
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsRate);
    state.counters["cells/s per core"] = cpu > 0 ? cells / cpu : 0;
    state.counters["peak B/cell"] = peak / kCells;
    state.SetLabel("goal: >= 5M cells/s per core");
}

void readXlsx(benchmark::State& state, const std::filesystem::path& path)
{
    // Memory is measured on a first, untimed read that starts from a trimmed heap. The timed
    // reads reuse the memory earlier ones freed, as reading one source after another in a merge
    // does.
    double peak = 0, model = 0, coldSeconds = 0;
    {
        MemoryProbe probe;
        const auto start = std::chrono::steady_clock::now();
        SharedTables tables;
        auto book = io::xlsx::readXlsx(path, tables);
        coldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = probe.peakBytes();
        model = probe.heapBytes();
    }
    for (auto _ : state) {
        auto tables = std::make_unique<SharedTables>();
        auto book = io::xlsx::readXlsx(path, *tables);
        state.PauseTiming();  // freeing the workbook is not part of reading it
        book.reset();
        tables.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["cells/s"] = benchmark::Counter(kCells * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cold cells/s"] = kCells / coldSeconds;  // the first read, into fresh memory
    state.counters["peak B/cell"] = peak / kCells;
    state.counters["model B/cell"] = model / kCells;
}

void BM_ReadXlsx(benchmark::State& state)
{
    const auto path = benchFile("sheet_io_bench_read.xlsx");
    {
        SharedTables tables;
        io::xlsx::writeXlsx(*generate(tables), path);
    }
    readXlsx(state, path);
}

void BM_ReadCsv(benchmark::State& state)
{
    const auto path = benchFile("sheet_io_bench_read.csv");
    {
        std::ofstream out(path, std::ios::binary);
        for (RowIndex r = 0; r < kRows; ++r)
            out << r + 1 << ",苹果,item-" << r % 1000 << ',' << (r % 977) * 1.25 << ",\"a,b\"," << 45000 + r % 365 << ','
                << r * 0.001 << ",客户" << r % 2000 << ',' << -double(r) << ",ORD" << r + 1 << "\r\n";
    }
    for (auto _ : state) {
        SharedTables tables;
        auto book = io::csv::readCsv(path, tables);
        benchmark::DoNotOptimize(book);
    }
    std::filesystem::remove(path);
    state.counters["cells/s"] = benchmark::Counter(kCells * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A result built as the chain merges build it: the generated sheet pasted block by block
// (2,000 rows each) down an empty sheet. "result B/cell" is the heap the result keeps per cell,
// next to the merge goal of 100 MB plus 12 bytes per result cell (the 12 is what it leaves
// for the model); "cell B" is what one stored cell takes by itself.
std::unique_ptr<Workbook> pasteResult(SharedTables& tables, const Workbook& source)
{
    constexpr RowIndex kBlock = 2000;
    CopyBuffer buffer;
    auto result = std::make_unique<Workbook>(tables, FileFormat::Xlsx);
    Worksheet& ws = result->appendSheet("Result");
    for (RowIndex r = 0; r < kRows; r += kBlock) {
        buffer.take(source.sheet(0), CellRect{r, 0, r + kBlock - 1, kCols - 1});
        ws.pasteAll(buffer, r, 0);
    }
    return result;
}

void BM_PasteResult(benchmark::State& state)
{
    SharedTables tables;
    const auto source = generate(tables);
    // Memory is measured on a first, untimed run from a trimmed heap.
    double model = 0;
    {
        MemoryProbe probe;
        auto result = pasteResult(tables, *source);
        model = probe.heapBytes();
    }
    for (auto _ : state) {
        auto result = pasteResult(tables, *source);
        state.PauseTiming();  // freeing the result is not part of building it
        result.reset();
        state.ResumeTiming();
    }
    state.counters["cells/s"] = benchmark::Counter(kCells * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["result B/cell"] = model / kCells;
    state.counters["cell B"] = double(sizeof(Cell));
    state.counters["goal B/cell"] = 12;
}

} // namespace

BENCHMARK(BM_PasteResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteXlsx)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
