// Adding a folder tree of 10,000 workbooks must stay well under a second apart from the walk
// itself: BM_AddTickCount and BM_KeepWorkbooks time the list work alone, BM_Walk the walk alone
// and BM_AppendFolderTree the whole "选择目录" path.

#include "platform/Services.h"
#include "workbench/FilePage.h"
#include "workbench/FindFiles.h"
#include "workbench/SourceFiles.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// corpus() makes kRows / 100 folders of 100 files each, so the walked tree holds exactly kRows
// workbooks, as many as the rows rowPaths builds.
constexpr int kRows = 10000;

// browseForFolder returns whatever `folder` holds, so the folder path goes to the page without any
// dialog; the file picker returns an empty string.
class Dialogs : public platform::FileDialogs {
public:
    QString openFileNames(QWidget*, const QString&, int) override { return {}; }
    QString browseForFolder(QWidget*, const QString&) override { return folder; }
    QString folder;
};
// Every message box is answered Ok at once, without showing anything.
class Messages : public platform::MessageBoxes {
public:
    Answer show(QWidget*, const QString&, const QString&, Icon, Buttons) override { return Answer::Ok; }
};
class Desktop : public platform::Desktop {
public:
    bool open(const QString&) override { return true; }
};
class Clipboard : public platform::Clipboard {
public:
    void clear() override {}
};
class Clock : public platform::Clock {
public:
    QDateTime now() const override { return {}; }
};

// 100 folders of 100 empty ".xlsx" files each, made once.
const QTemporaryDir& corpus()
{
    // Function-local statics: the tree is made on the first call only and shared by BM_Walk and
    // BM_AppendFolderTree; QTemporaryDir removes it when the program exits.
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int f = 0; f < kRows / 100; ++f) {
            const QString sub = dir.filePath(QStringLiteral("d%1").arg(f));
            QDir().mkpath(sub);
            for (int i = 0; i < 100; ++i)
                QFile(sub + QStringLiteral("/book%1.xlsx").arg(i)).open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    return dir;
}

// With halfCsv every odd index gets ".csv", e.g. i = 3 gives "/data/folder/book3.csv", so 5,000 of
// 10,000 rows are not workbooks. The paths are only strings and need not exist.
QStringList rowPaths(int n, bool halfCsv)
{
    QStringList paths;
    paths.reserve(n);
    for (int i = 0; i < n; ++i)
        paths.append(QStringLiteral("/data/folder/book%1.%2").arg(i).arg(halfCsv && i % 2 ? "csv" : "xlsx"));
    return paths;
}

void BM_AddTickCount(benchmark::State& state)
{
    const QStringList paths = rowPaths(kRows, false);
    QListWidget list;
    workbench::SourceFiles files(&list);
    for (auto _ : state) {
        files.clear();
        files.append(paths);
        files.tickAll();
        benchmark::DoNotOptimize(files.tickedCount());
    }
}
BENCHMARK(BM_AddTickCount)->Unit(benchmark::kMillisecond);

void BM_KeepWorkbooks(benchmark::State& state)
{
    const QStringList paths = rowPaths(kRows, true);
    QListWidget list;
    workbench::SourceFiles files(&list);
    for (auto _ : state) {
        // The list is refilled untimed each iteration so that every timed keepWorkbooks starts
        // from the same 10,000 mixed rows.
        state.PauseTiming();
        files.clear();
        files.append(paths);
        state.ResumeTiming();
        files.keepWorkbooks();
        benchmark::DoNotOptimize(files.count());
    }
}
BENCHMARK(BM_KeepWorkbooks)->Unit(benchmark::kMillisecond);

void BM_Walk(benchmark::State& state)
{
    const std::filesystem::path root = workbench::SourceFiles::toFsPath(corpus().path());
    for (auto _ : state) {
        int found = 0;
        // The callback counts each path it is handed and returns true.
        workbench::FindFilesAPI(root, "*.xls", [&](const std::filesystem::path&) { return ++found, true; });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

// `shown`: the page is on screen, and the time includes the layout and painting that follow.
void BM_AppendFolderTree(benchmark::State& state)
{
    // 0 or 1, from Arg(0) and Arg(1) below.
    const bool shown = state.range(0) != 0;
    QTemporaryDir work;
    Dialogs dialogs;
    Messages messages;
    Desktop desktop;
    Clipboard clipboard;
    Clock clock;
    platform::Services services{messages, dialogs, desktop, clipboard, clock,
                                platform::Paths{work.filePath("OSKEL"), {}}, {}};
    QWidget tabPage;
    workbench::FilePage page(services, &tabPage);
    // From here on, browseForFolder hands the page the corpus root.
    dialogs.folder = corpus().path();
    if (shown) {
        // The page's size is given to its parent, so the shown window can hold the whole page.
        tabPage.resize(page.size());
        tabPage.show();
    }
    for (auto _ : state) {
        // Clearing and the events it queues stay out of the timing.
        state.PauseTiming();
        page.clearFiles();
        QApplication::processEvents();
        state.ResumeTiming();
        page.appendFolderTree();
        page.showTickedCount();
        // Handled inside the timing, so queued work from the append counts (layout and painting
        // when shown).
        QApplication::processEvents();
    }
    // The row count left by the last iteration.
    state.counters["rows"] = page.List1()->count();
}
BENCHMARK(BM_AppendFolderTree)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs headless unless the caller chose a platform; this must be set before QApplication is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
