// The fuzzy chain's table: two corpora (150 files x 3 sheets and 40 x 2, 2,000 rows x 10 columns,
// header 1, footer 1), each merged by the driver with one thread pinned to one core and with every
// core, and by an openpyxl script (bench/merge/fuzzy_openpyxl.py) on the same files in the same
// run. One table, the goals beside the figures.
//
// The openpyxl script needs minutes on the large corpus: it runs on the first MERGE_TABLE_OPENPYXL
// files of each corpus (default 15; 0 leaves it out) and its time is scaled by the cells, as the
// table says. MERGE_BENCH_DIR keeps the corpora between runs (default: a folder in /tmp).
#include "ChildRun.h"
#include "CorpusWriter.h"
#include "DriverRun.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kSpeedupGoal = 30;
constexpr double kAllCoresGoal = 4;       // seconds, 150-file corpus
constexpr double kOneCoreGoal = 10;       // seconds, 150-file corpus
constexpr double kPeakBaseMiB = 100;      // plus kPeakBytesPerCell per result cell
constexpr double kPeakBytesPerCell = 12;
constexpr double kWriteGoal = 5e6;        // cells per second per core

struct Figures {
    bool ok = false;
    double wall = 0, read = 0, merge = 0, write = 0, readCpu = 0, runCpu = 0;
    double peakMiB = 0;
    unsigned long long resultCells = 0;
};

Figures runMerge(const std::vector<std::filesystem::path>& corpus, const std::filesystem::path& root, bool oneCore)
{
    std::vector<std::string> args;
    if (oneCore)
        args = {"taskset", "-c", "0"};
    args.insert(args.end(), {MERGE_RUN_PATH, "--mode", "fuzzy", "--header", "1", "--footer", "1", "--stats",
                             "--work", (root / "work").string(), "--threads", oneCore ? "1" : std::to_string(std::max(1u, std::thread::hardware_concurrency()))});
    for (const auto& p : corpus)
        args.push_back(p.string());
    const std::string out = (root / "merge-run.out").string(), err = (root / "merge-run.err").string();
    const bench::ChildRun run = bench::runChild(args, out, err);
    Figures f;
    f.ok = run.status == 0;
    f.wall = run.wallSeconds;
    f.peakMiB = double(run.peakKiB) / 1024.0;
    const bench::DriverStats stats = bench::readDriverStats(err);
    f.read = stats.read;
    f.merge = stats.merge;
    f.write = stats.write;
    f.resultCells = stats.resultCells;
    std::ifstream errors(err);
    std::string line;
    int threads = 0;
    while (std::getline(errors, line))
        std::sscanf(line.c_str(), "stats: read threads %d, read cpu %lf s, run cpu %lf s", &threads, &f.readCpu,
                    &f.runCpu);
    std::filesystem::remove_all(root / "work" / "TEMP");
    return f;
}

struct Script {
    bool ok = false;
    int files = 0;
    double seconds = 0;       // as measured on `files` files
    double scaledSeconds = 0; // for the whole corpus, by cells
};

Script runOpenpyxl(const std::vector<std::filesystem::path>& corpus, const std::filesystem::path& root, int files)
{
    Script s;
    s.files = std::min<int>(files, int(corpus.size()));
    if (s.files <= 0)
        return s;
    std::vector<std::string> args = {"/usr/bin/python3", FUZZY_OPENPYXL_SCRIPT, "--out",
                                     (root / "openpyxl-fuzzy.xlsx").string(), "--header", "1", "--footer", "1"};
    for (int i = 0; i < s.files; ++i)
        args.push_back(corpus[std::size_t(i)].string());
    const std::string out = (root / "openpyxl.out").string(), err = (root / "openpyxl.err").string();
    const bench::ChildRun run = bench::runChild(args, out, err);
    s.ok = run.status == 0;
    s.seconds = run.wallSeconds;
    // Every file of the corpus has the same shape, so the time scales with the number of files.
    s.scaledSeconds = run.wallSeconds * double(corpus.size()) / double(s.files);
    std::filesystem::remove(root / "openpyxl-fuzzy.xlsx");
    return s;
}

const char* mark(bool met) { return met ? "met" : "MISSED"; }

void printRow(const char* label, const Figures& f)
{
    const double writeRate = f.write > 0 ? double(f.resultCells) / f.write : 0;
    std::printf("  %-22s %7.2f %7.2f %7.2f %7.2f %7.2f %8.2f %8.1f %9.1f M\n", label, f.read, f.readCpu, f.merge,
                f.runCpu, f.write, f.wall, f.peakMiB, writeRate / 1e6);
}

} // namespace

int main()
{
    const std::filesystem::path root = bench::benchRoot();
    const int openpyxlFiles = bench::envInt("MERGE_TABLE_OPENPYXL", 15);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct Corpus {
        int files, sheets, rows;
    };
    const Corpus corpora[] = {{150, 3, 2000}, {40, 2, 2000}};

    std::printf("Fuzzy chain, header 1, footer 1, 10 columns; %u cores. Times in seconds.\n", cores);
    std::printf("read = the run waited for sources, rd cpu = processor time reading, summed over its threads;\n"
                "run cpu = processor time of the run's own thread up to the write (its share of a busy machine\n"
                "is what limits the wall times: the kernel shares the processors out per session).\n");
    std::printf("written/s = result cells per second of writing; pinned to one core it is the rate per core.\n\n");
    for (const Corpus& c : corpora) {
        const auto corpus = bench::writeCorpus(root / "corpus", c.files, c.sheets, c.rows);
        const Figures one = runMerge(corpus, root, true);
        const Figures all = runMerge(corpus, root, false);
        const Script script = runOpenpyxl(corpus, root, openpyxlFiles);

        const double cells = double(all.resultCells);
        const double peakGoal = kPeakBaseMiB + kPeakBytesPerCell * cells / (1024.0 * 1024.0);
        std::printf("%d files x %d sheets x %d rows: %.2f M result cells%s\n", c.files, c.sheets, c.rows, cells / 1e6,
                    one.ok && all.ok ? "" : "  (A RUN FAILED: see merge-run.err)");
        std::printf("  %-22s %7s %7s %7s %7s %7s %8s %8s %11s\n", "", "read", "rd cpu", "merge", "run cpu", "write",
                    "end-end", "peak MiB", "written/s");
        printRow("1 thread, 1 core", one);
        printRow("all cores", all);
        if (script.files > 0)
            std::printf("  %-22s %s: %.1f s on %d of %d files, scaled to %.1f s\n", "openpyxl script",
                        script.ok ? "ok" : "FAILED", script.seconds, script.files, c.files, script.scaledSeconds);
        std::printf("  goals:\n");
        if (c.files == 150) {
            std::printf("    end to end, all cores   %6.2f s   goal <= %.0f s    %s\n", all.wall, kAllCoresGoal,
                        mark(all.wall <= kAllCoresGoal));
            std::printf("    end to end, one core    %6.2f s   goal <= %.0f s   %s\n", one.wall, kOneCoreGoal,
                        mark(one.wall <= kOneCoreGoal));
        }
        if (script.ok && all.wall > 0)
            std::printf("    faster than openpyxl    %6.1f x   goal >= %.0f x   %s\n", script.scaledSeconds / all.wall,
                        kSpeedupGoal, mark(script.scaledSeconds / all.wall >= kSpeedupGoal));
        for (const auto& [label, f] : {std::pair{"peak memory, 1 core ", one}, std::pair{"peak memory, all    ", all}})
            std::printf("    %s    %6.1f MiB goal <= %.1f MiB (100 MiB + 12 B x cells)  %s\n", label, f.peakMiB,
                        peakGoal, mark(f.peakMiB <= peakGoal));
        const double rate = one.write > 0 ? double(one.resultCells) / one.write : 0;
        std::printf("    writing, one core       %6.2f M cells/s  goal >= %.0f M   %s\n\n", rate / 1e6, kWriteGoal / 1e6,
                    mark(rate >= kWriteGoal));
    }
    return 0;
}
