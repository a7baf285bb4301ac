#pragma once

#include "merge/MergeInputs.h"
#include "merge/SheetInsertMerge.h"

#include <QObject>

#include <vector>

class QProgressBar;
class QWidget;

namespace platform {
struct Services;
}

namespace workbench {

class Form3;

// Starts the merges from the main window's pages: gathers the inputs from the controls (found by
// their names when a run starts), runs the merge on the report window and hands the result over.
class MergeLauncher : public QObject {
    Q_OBJECT
public:
    MergeLauncher(platform::Services& services, QWidget* mainWindow, Form3& report, QObject* parent = nullptr);

    // Connects what the main window offers: "Command8" of the fuzzy chain page starts its merge,
    // its "Command15" asks for the example window, and the menu "查看报表" (Form1's
    // reportWindowRequested) shows the report window.
    void connectToMainWindow();

    // The inputs as the controls hold them now (exposed for tests).
    std::vector<merge::SourceRow> sourceRows() const;
    merge::MergeOptions mergeOptions() const;
    merge::FuzzyChainOptions fuzzyChainOptions() const;
    merge::SheetInsertOptions sheetInsertOptions() const;

public slots:
    // Command8.Click of the fuzzy chain page.
    void runFuzzyChain();
    // Command18.Click of the sheet-insert page.
    void runSheetInsert();

signals:
    void runFinished();
    // Command15.Click of the fuzzy chain page: the example window should be shown.
    void exampleWindowRequested();

private:
    template <class T>
    T* control(const char* name) const;
    // Runs `merge(host, env)` on the report window with the page's own bars, one run at a time.
    template <class Merge>
    void runOnReportWindow(std::vector<QProgressBar*> pageBars, Merge&& merge);

    platform::Services& m_services;
    QWidget* m_mainWindow;
    Form3& m_report;
    bool m_running = false;
};

} // namespace workbench
