#pragma once

#include "merge/ChainMerge.h"
#include "merge/MergeInputs.h"
#include "merge/SheetInsertMerge.h"
#include "merge/SumMerge.h"

#include <QObject>
#include <QStringList>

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

    // Connects what the main window offers: "Command1" of the chain page and "Command8" of the
    // fuzzy chain page start their merges, "Command15" asks for the example window, and the menu
    // "查看报表" (Form1's reportWindowRequested) shows the report window.
    void connectToMainWindow();

    // The inputs as the controls hold them now (exposed for tests).
    std::vector<merge::SourceRow> sourceRows() const;
    merge::MergeOptions mergeOptions() const;
    merge::FuzzyChainOptions fuzzyChainOptions() const;
    // The chain page: firstBookSheets as List2 shows them, and the rows of chosenSheets.
    QStringList firstBookSheets() const;
    std::vector<merge::ChainSheet> chosenSheets() const;
    merge::SumChoice sumChoice() const;
    merge::SheetInsertOptions sheetInsertOptions() const;

public slots:
    // Command8.Click of the fuzzy chain page.
    void runFuzzyChain();
    // Command1.Click of the chain page (also what the hidden Command6 runs).
    void runChain();
    // Command24.Click of the sum panel on page 6.
    void runSum();
    // Command18.Click of the sheet-insert page.
    void runSheetInsert();

signals:
    void runFinished();
    // Command15.Click of the fuzzy chain page: the example window should be shown.
    void exampleWindowRequested();

private:
    template <class T>
    T* control(const char* name) const;
    // Runs `merge` with the report window marked busy; a second start meanwhile does nothing.
    template <class Run>
    void runGuarded(Run&& merge);

    platform::Services& m_services;
    QWidget* m_mainWindow;
    Form3& m_report;
    bool m_running = false;
};

} // namespace workbench
