// A merge through the window against the same merge without one: 200 small workbooks merged by the
// fuzzy chain once on a host that shows nothing and once on the real report window (on an X
// display, with the real clipboard). Goal: the window adds under 1 ms per source. The rows between
// tell where the window's time goes.
//
// Runs on $DISPLAY, or on a private Xvfb when none is set.

#include "../merge/CorpusWriter.h"
#include "XDisplay.h"

#include "merge/FuzzyChainMerge.h"
#include "platform/QtClipboard.h"
#include "platform/Services.h"
#include "platform/SystemClock.h"
#include "workbench/Form3.h"
#include "workbench/GuiMergeHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// 200 sources; perSource divides each row's extra seconds by this count, so 0.2 s more than the
// quiet row is 1 ms per source.
constexpr int kFiles = 200;
// Each row reports the fastest of three runs, which keeps one slow run from inflating a row.
constexpr int kRuns = 3;
constexpr double kGoalMsPerSource = 1.0;

// Answers Ok to every box, so no modal dialog can stop a run and wait for a user.
class Messages : public platform::MessageBoxes {
public:
    Answer show(QWidget*, const QString&, const QString&, Icon, Buttons) override { return Answer::Ok; }
};
class Dialogs : public platform::FileDialogs {
public:
    QString openFileNames(QWidget*, const QString&, int) override { return {}; }
    QString browseForFolder(QWidget*, const QString&) override { return {}; }
};
class Desktop : public platform::Desktop {
public:
    bool open(const QString&) override { return true; }
};
// Clearing does nothing, so the two "no clipboard" rows keep the window's own work but leave out
// the cost of wiping the real clipboard.
class NoClipboard : public platform::Clipboard {
public:
    void clear() override {}
};

// Shows nothing: the merge's own cost.
class QuietHost : public merge::MergeHost {
public:
    void clearReport() override {}
    void showReportWindow() override {}
    void returnToMainWindow() override {}
    void setProgressCaption(const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void addReportLine(const QString&) override {}
    void selectReportLine(int) override {}
    void setPageProgress(int, int) override {}
    void showMessage(const QString&, const QString&, platform::MessageBoxes::Icon) override {}
    void clearClipboard() override {}
    // Reports the result as opened without opening anything, so no external program starts during
    // a run.
    bool openResult(const QString&) override { return true; }
    void keepResponsive() override {}
};

// The window without its repaints.
class UnpaintedHost : public workbench::GuiMergeHost {
public:
    using GuiMergeHost::GuiMergeHost;
    // The only override: every other call goes to the real window, so this row against the next
    // one shows what keepResponsive costs.
    void keepResponsive() override {}
};

// Shared by all four rows, so each merges the same corpus into the same work root with the same
// clock.
struct Setup {
    platform::Paths paths;
    std::vector<merge::SourceRow> rows;
    platform::SystemClock clock;
};

// Builds a new host for each run through makeHost and times only the merge's run call; the host's
// construction and the clean-up afterwards are outside the timer.
double bestSeconds(Setup& setup, const std::function<std::unique_ptr<merge::MergeHost>()>& makeHost)
{
    // Larger than any real run, so the first run always becomes the best.
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        auto host = makeHost();
        merge::FuzzyChainOptions page;
        page.headerText = QStringLiteral("1");
        page.footerText = QStringLiteral("1");
        QElapsedTimer timer;
        timer.start();
        const auto outcome = merge::FuzzyChainMerge(*host, {setup.paths, &setup.clock}).run(setup.rows, {}, page);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        // A run that wrote nothing still counts toward the best time; it is only reported on
        // stderr.
        if (!outcome.written)
            std::fprintf(stderr, "a run wrote no result\n");
        // Emptying and recreating the temp folder gives every run the same empty folder, so files
        // from one run cannot change the next one's work.
        QDir(setup.paths.tempDir()).removeRecursively();
        QDir().mkpath(setup.paths.tempDir());
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before the QApplication below, which connects to $DISPLAY as it is constructed;
    // returns 1 when neither $DISPLAY nor a private Xvfb gives a display.
    benchx::XDisplay display;
    if (!display.ok())
        return 1;
    // Forces the X platform plugin, so the window and clipboard rows use the X display even when
    // another platform would be chosen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);

    const std::filesystem::path base = std::filesystem::temp_directory_path() / "bench-window-merge";
    Setup setup;
    // Each corpus file becomes one source row, passed as true.
    for (const auto& path : bench::writeCorpus(base / "corpus", kFiles, 1, 6))
        setup.rows.push_back({QString::fromStdString(path.string()), true});
    setup.paths.workRoot = QString::fromStdString((base / "OSKEL").string());
    setup.paths.programDir = QCoreApplication::applicationDirPath();
    QDir().mkpath(setup.paths.tempDir());

    Messages messages;
    Dialogs dialogs;
    Desktop desktop;
    platform::QtClipboard realClipboard;
    NoClipboard noClipboard;
    // The two service sets differ only in the clipboard, so the last two rows differ only by real
    // clipboard wipes.
    platform::Services withClipboard{messages, dialogs, desktop, realClipboard, setup.clock, setup.paths, {}};
    platform::Services withoutClipboard{messages, dialogs, desktop, noClipboard, setup.clock, setup.paths, {}};

    // One shown main window and one report window serve every window row and every run; each host
    // is built around the same report.
    QWidget mainWindow;
    mainWindow.resize(872, 550);
    mainWindow.show();
    workbench::Form3 report(withClipboard, &mainWindow);

    // From the quiet baseline, each later row puts back one more piece of the window: its calls,
    // then its repaints, then the real clipboard.
    const double quiet = bestSeconds(setup, [] { return std::make_unique<QuietHost>(); });
    const double unpainted = bestSeconds(setup, [&] {
        return std::make_unique<UnpaintedHost>(report, &mainWindow, withoutClipboard);
    });
    const double noWipes = bestSeconds(setup, [&] {
        return std::make_unique<workbench::GuiMergeHost>(report, &mainWindow, withoutClipboard);
    });
    const double window = bestSeconds(setup, [&] {
        return std::make_unique<workbench::GuiMergeHost>(report, &mainWindow, withClipboard);
    });

    // Extra milliseconds per source over the quiet row: 1.4 s against 1.2 s gives (0.2 × 1000) /
    // 200 = 1.0 ms; it is negative when a window row is faster, hence the %+ format.
    const auto perSource = [](double seconds, double base) { return (seconds - base) * 1000.0 / kFiles; };
    std::printf("fuzzy chain of %d small workbooks on %s, best of %d runs\n", kFiles, display.name().c_str(), kRuns);
    std::printf("  no window                        %7.3f s\n", quiet);
    std::printf("  report window, no repaints/wipes %7.3f s  %+.2f ms per source\n", unpainted, perSource(unpainted, quiet));
    std::printf("  report window, no clipboard      %7.3f s  %+.2f ms per source\n", noWipes, perSource(noWipes, quiet));
    std::printf("  report window, real clipboard    %7.3f s  %+.2f ms per source  (goal: under %.1f ms) %s\n", window,
                perSource(window, quiet), kGoalMsPerSource,
                perSource(window, quiet) < kGoalMsPerSource ? "MET" : "NOT MET");
    return 0;
}
