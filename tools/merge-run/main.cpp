// merge-run: runs one merge without windows.
//
//   merge-run --mode fuzzy [--positions 1,3] [--header N] [--footer N] [--values-only]
//             [--remove-empty-rows] [--untick I]... [--stats] --work DIR FILE...
//
// Each FILE is a row of the source list, in order, ticked unless its 0-based index is given to
// --untick. --positions chooses the part mode with the given sheet numbers (1 to 31); without it
// every sheet is merged. DIR stands for the work root (the result goes to DIR/TEMP). Prints the
// report lines, then "result: PATH"; messages go to standard error. --stats adds the time spent
// reading, merging and writing on standard error.
//
//   merge-run --mode chain --sheet NAME:H:F [--sheet NAME:H:F]... [--values-only] [--remove-empty-rows]
//             [--untick I]... [--stats] --work DIR FILE...
//
// Each --sheet is one row of the chain page's chosen sheets, in order: the sheet name with its
// header and footer counts. The first workbook's sheet names are read from the first FILE, as the
// window does when files are added.
//
//   merge-run --mode sum --sum-sheet NAME [--sum-sheet NAME]... [--untick I]... [--stats]
//             --work DIR FILE...
//
// Adds up the sheets of the given names, in that order. The result's new sheets are named after
// the sheets of the first FILE, as the sum page lists them after the files were added.
//
//   merge-run --mode insert [--positions 1,3] [--untick I]... [--stop-at-254] [--stats]
//             --output DIR --work DIR FILE...
//
// The sheet insert writes its result into the --output folder. Its question at the 254th result
// sheet is answered Yes, or No with --stop-at-254.
//
// Every mode takes --threads N: the threads that read sources ahead of the merge (default: one
// per core; 1 reads each source at its turn). The result is the same whatever N is.
#include "ConsoleHost.h"

#include "merge/ChainMerge.h"
#include "merge/FuzzyChainMerge.h"
#include "merge/SheetInsertMerge.h"
#include "merge/SumMerge.h"
#include "platform/SystemClock.h"
#include "sheet/io/WorkbookIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>

namespace {

int usage(const char* problem)
{
    std::fprintf(stderr,
                 "merge-run: %s\n"
                 "usage: merge-run --mode fuzzy [--positions 1,3] [--header N] [--footer N] [--values-only]\n"
                 "                 [--remove-empty-rows] [--untick I]... [--stats] --work DIR FILE...\n"
                 "       merge-run --mode chain --sheet NAME:H:F [--sheet NAME:H:F]... [--values-only]\n"
                 "                 [--remove-empty-rows] [--untick I]... [--stats] --work DIR FILE...\n"
                 "       merge-run --mode sum --sum-sheet NAME [--sum-sheet NAME]... [--untick I]... [--stats]\n"
                 "                 --work DIR FILE...\n"

                 "       merge-run --mode insert [--positions 1,3] [--untick I]... [--stop-at-254] [--stats]\n"
                 "                 --output DIR --work DIR FILE...\n"
                 "       every mode also takes --threads N (default: one per core)\n",
                 problem);
    return 2;
}

// "NAME:H:F"; sheet names cannot hold ':', so the counts are the last two fields.
bool parseChainSheet(const QString& text, merge::ChainSheet& sheet)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts[0].isEmpty())
        return false;
    sheet = {parts[0], parts[1], parts[2]};
    return true;
}

// The first workbook's sheet names, as the window reads them when files are added; a first
// workbook that cannot be read gives no names.
QStringList firstBookSheets(const std::vector<merge::SourceRow>& rows)
{
    QStringList names;
    if (!rows.empty()) {
        try {
            for (const std::string& name : sheet::io::readWorksheetNames(rows[0].path.toStdU16String()))
                names << QString::fromStdString(name);
        } catch (const std::exception&) {
        }
    }
    return names;
}

// Prints the stats and the result's path the same way for every mode.
template <class Outcome>
int finish(const Outcome& outcome, bool stats)
{
    if (stats) {
        const merge::RunStats& s = outcome.stats;
        std::fprintf(stderr, "stats: read %.3f s, merge %.3f s, write %.3f s, source cells %llu, result cells %llu\n",
                     s.readSeconds, s.mergeSeconds, s.writeSeconds, (unsigned long long)s.sourceCells,
                     (unsigned long long)s.resultCells);
        std::fprintf(stderr, "stats: read threads %d, read cpu %.3f s, run cpu %.3f s\n", s.readThreads,
                     s.readCpuSeconds, s.runCpuSeconds);
    }
    if (!outcome.written)
        return 1;
    std::fprintf(stdout, "result: %s\n", outcome.mergeBookPath.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);

    QString mode, work, output;
    bool stopAt254 = false;
    QStringList files;
    std::set<int> unticked;
    merge::MergeOptions options;
    merge::FuzzyChainOptions page;
    std::vector<merge::ChainSheet> chainSheets;
    bool stats = false;
    merge::SumChoice sum;
    int threads = 0;

    for (int a = 0; a < args.size(); ++a) {
        const QString& arg = args[a];
        const auto value = [&](QString& out) {
            if (a + 1 >= args.size())
                return false;
            out = args[++a];
            return true;
        };
        QString text;
        if (arg == QLatin1String("--mode")) {
            if (!value(mode))
                return usage("--mode needs a value");
        } else if (arg == QLatin1String("--work")) {
            if (!value(work))
                return usage("--work needs a folder");
        } else if (arg == QLatin1String("--output")) {
            if (!value(output))
                return usage("--output needs a folder");
        } else if (arg == QLatin1String("--stop-at-254")) {
            stopAt254 = true;
        } else if (arg == QLatin1String("--header")) {
            if (!value(page.headerText))
                return usage("--header needs a count");
        } else if (arg == QLatin1String("--footer")) {
            if (!value(page.footerText))
                return usage("--footer needs a count");
        } else if (arg == QLatin1String("--positions")) {
            if (!value(text))
                return usage("--positions needs sheet numbers");
            page.allSheets = false;
            for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int n = part.trimmed().toInt(&ok);
                if (!ok || n < 1 || n > merge::FuzzyChainOptions::kPositions)
                    return usage("--positions takes sheet numbers from 1 to 31");
                page.positions[std::size_t(n - 1)] = true;
            }
        } else if (arg == QLatin1String("--sheet")) {
            merge::ChainSheet sheet;
            if (!value(text) || !parseChainSheet(text, sheet))
                return usage("--sheet needs NAME:H:F");
            chainSheets.push_back(sheet);
        } else if (arg == QLatin1String("--untick")) {
            bool ok = false;
            if (!value(text) || (text.toInt(&ok), !ok) || text.toInt() < 0)
                return usage("--untick needs a row index from 0");
            unticked.insert(text.toInt());
        } else if (arg == QLatin1String("--sum-sheet")) {
            if (!value(text))
                return usage("--sum-sheet needs a sheet name");
            sum.sumSheets << text;
        } else if (arg == QLatin1String("--values-only")) {
            options.valuesOnly = true;
        } else if (arg == QLatin1String("--remove-empty-rows")) {
            options.removeEmptyRows = true;
        } else if (arg == QLatin1String("--threads")) {
            bool ok = false;
            if (!value(text) || (threads = text.toInt(&ok), !ok) || threads < 1)
                return usage("--threads needs a count from 1");
        } else if (arg == QLatin1String("--stats")) {
            stats = true;
        } else if (arg == QLatin1String("--")) {
            files += args.mid(a + 1);
            break;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage(("unknown option " + arg.toStdString()).c_str());
        } else {
            files << arg;
        }
    }
    const bool insert = mode == QLatin1String("insert");
    if (mode != QLatin1String("fuzzy") && mode != QLatin1String("chain") && mode != QLatin1String("sum") && !insert)
        return usage("--mode must be one of: fuzzy, chain, sum, insert");
    if (work.isEmpty())
        return usage("--work is required");
    if (insert && output.isEmpty())
        return usage("--output is required with --mode insert");

    std::vector<merge::SourceRow> rows;
    for (int i = 0; i < files.size(); ++i)
        rows.push_back({files[i], !unticked.count(i)});

    platform::SystemClock clock;
    merge::RunEnvironment env;
    env.paths.workRoot = QDir::toNativeSeparators(QDir(work).absolutePath());
    env.paths.programDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    env.clock = &clock;
    env.readThreads = threads;

    ConsoleHost host;
    if (mode == QLatin1String("chain"))
        return finish(merge::ChainMerge(host, env).run(rows, options, firstBookSheets(rows), chainSheets), stats);
    if (mode == QLatin1String("sum")) {
        sum.firstBookSheets = firstBookSheets(rows);
        return finish(merge::SumMerge(host, env).run(rows, sum), stats);
    }
    if (insert) {
        merge::SheetInsertOptions insertPage;
        insertPage.allSheets = page.allSheets;
        insertPage.positions = page.positions;
        // The folder as the main window keeps it: absolute, ending with a separator.
        insertPage.outputFolder = QDir::toNativeSeparators(QDir(output).absolutePath());
        if (!insertPage.outputFolder.endsWith(QDir::separator()))
            insertPage.outputFolder += QDir::separator();
        const auto answer = [stopAt254](const QString&) { return !stopAt254; };
        const auto run = merge::SheetInsertMerge(host, env, answer).run(rows, insertPage);
        struct {
            bool written;
            QString mergeBookPath;
            merge::RunStats stats;
        } outcome{run.written, run.resultPath, run.stats};
        return finish(outcome, stats);
    }
    return finish(merge::FuzzyChainMerge(host, env).run(rows, options, page), stats);
}
