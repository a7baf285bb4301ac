#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
#include "merge/RunStats.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace sheet {
class Application;
struct LoadedWorkbook;
class Workbook;
class Worksheet;
}

namespace merge {

class SourceReadAhead;

// What a merge run tells its caller.
struct RunOutcome {
    bool started = false;     // false: refused or stopped before the first row
    bool written = false;     // the result reached its file
    QString mergeBookPath;
    RunStats stats;
};

// What the chain, fuzzy-chain and sum merges share: the result file, the clipboard wipes, the
// start of a run, the per-row protocol with its report lines, the source-sheet measurements, the
// block paste, the empty-row pass and the hand-over of the result. One RunFrame serves one run.
//
// Inside a run a failing spreadsheet step is skipped and the run goes on (skipOnError); only the
// steps before the engine runs (result file, engine, result workbook) stop a run, with a message.
class RunFrame {
public:
    RunFrame(MergeHost& host, const RunEnvironment& env, std::vector<SourceRow> rows);
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    MergeHost& host() { return m_host; }
    int rowCount() const { return int(m_rows.size()); }
    const SourceRow& row(int i) const { return m_rows[std::size_t(i)]; }

    // ---- result file ----
    // file1000. On failure the user is told why and false comes back; nothing else has changed.
    bool makeResultFile();
    // Takes a result file made elsewhere (the sheet-insert merge's own); an empty path with an
    // error is told to the user like a failed file1000.
    bool takeResultFile(const QString& path, const QString& error);
    const QString& mergeBookPath() const { return m_mergeBookPath; }

    // ---- clipboard ----
    // Each wipe empties the desktop clipboard and the engine's copy buffer.
    void wipeClipboard(int times);

    // ---- start of a run ----
    // Creates the engine, keeps it invisible and opens the result copy. On failure: a message,
    // then the main window again, and false.
    bool startEngine();
    sheet::Application& app() { return *m_app; }
    sheet::Workbook& resultBook() { return *m_result; }
    // Every cell of every result sheet cleared, contents and formats.
    void clearResultSheets();

    // ---- per-row protocol ----
    void setRowCountOnBars();           // the bars' maximum: the number of rows
    void showRowProgress(int i);        // bar value i + 1, progressText, page progress
    // Opens row i's workbook; null when it cannot be opened. It stays open until closeSource().
    // Rows are opened in increasing order; the ticked rows after the first one opened are read
    // ahead on threads of their own (RunEnvironment::readThreads) and each opens at its turn.
    sheet::Workbook* openSource(int i);
    void setCutCopyMode(bool on);
    void closeSource();                 // without saving; nothing when no source is open
    // Adds row i's report line and selects line i (left alone when the list has no line i).
    // A failure line is followed by its reason (see setFailureReason) for hosts that show one.
    void reportRow(int i, bool ok);
    // Why the current row fails, when the open worked but the row cannot go in. openSource sets
    // the reader's own reason and clears it for a source that opens.
    void setFailureReason(const QString& reason) { m_failureReason = reason; }

    // ---- outcome test ----
    static QString joinedSheetNames(const sheet::Workbook& book);
    // True for the OK line: the workbook opened and its sheet names could be read.
    static bool outcomeTest(const sheet::Workbook* book);
    static QString reportLine(const QString& path, bool ok);
    static QString progressText(int i, int n);

    // ---- source-sheet measurements (1-based results) ----
    // The grid a path names: 1048576 for ".xlsx"/".XLSX" anywhere in it, else 65536.
    static long gridRows(const QString& path);
    // The last row holding a value or formula in any column, at least 1. The scan looks at the
    // sheet's own rows rather than trusting gridRows: a path can name the wrong grid (a folder
    // called "a.xlsx"), and starting outside the sheet's grid would lose every row but the first.
    static long FindLastRow(const sheet::Worksheet& sheet);
    // The last column of the used range or of a merged area, counted from column A; 1 for an
    // empty sheet.
    static long usedWidth(const sheet::Worksheet& sheet);
    // The row below everything on the sheet (content, formats or merged areas); 1 on an empty sheet.
    static long firstFreeRow(const sheet::Worksheet& sheet);

    // ---- blocks of the two chain merges ----
    enum class BlockKind { First, Middle, Last };
    // The block of one source sheet (1-based rows): first rows 1 .. L - F, middle H + 1 .. L - F,
    // last H + 1 .. L, across columns A .. C.
    struct Block {
        sheet::Worksheet* sheet = nullptr;
        long firstRow = 1;
        long lastRow = 1;
        long columns = 1;
        QString range;  // "A1:$F$118", "A3:$F$120"
        long rowCount() const { return lastRow - firstRow + 1; }
    };
    // nullopt when the block's end falls above its start: such a block is left out.
    static std::optional<Block> blockOf(sheet::Worksheet& sheet, BlockKind kind, long headerRows, long footerRows);
    // Whether `rows` more rows, `columns` wide, fit below what `target` already holds. A source
    // that cannot go in whole does not go in at all, rather than being cut at the grid's edge.
    static bool fitsBelow(const sheet::Worksheet& target, long rows, long columns);
    // Whether the result file's format can store every cell of rows firstRow .. lastRow, columns
    // A .. `columns` of `source` (1-based): no text longer than a cell holds and, unless the paste
    // takes values only, no formula longer than the format allows. Asked before a source's blocks
    // are pasted, so a source the result cannot hold adds nothing instead of spoiling the write.
    bool resultCanHold(const sheet::Worksheet& source, long firstRow, long lastRow, long columns,
                       bool valuesOnly) const;
    bool resultCanHold(const Block& block, bool valuesOnly) const
    {
        return resultCanHold(*block.sheet, block.firstRow, block.lastRow, block.columns, valuesOnly);
    }

    // ---- block paste ----
    // Copies `blockRange` of `source` and pastes it at `destCell` of `dest`: everything, or values
    // with their number formats when valuesOnly. A failing copy or paste is skipped.
    void pasteBlock(sheet::Worksheet& source, const QString& blockRange, sheet::Worksheet& dest,
                    const QString& destCell, bool valuesOnly);

    // ---- empty-row pass ----
    // Deletes every row of `sheet` without a value or formula, in one pass, with progress.
    void emptyRowPass(sheet::Worksheet& sheet);

    // ---- end of a run ----
    // Writes the result to mergeBookPath in the format its extension names, once: the busy pointer
    // shows and the windows repaint while it is written. A failure is shown to the user. Returns
    // whether the result reached its file. Everything the result should hold must be in it first.
    bool writeResult();
    // The closing message, after the result has been written (writeResult() runs first if it has
    // not): the message promises a file that opens, so a failed write shows its failure instead.
    void showClosingMessage();
    // Writes the result if that has not happened yet, releases the engine and hands the written
    // file to the desktop; when no program takes it, a message names its full path. Returns
    // whether the result reached its file.
    bool handOver();

    // "0" to "30" and any other whole number from 0 up; nullopt for anything else.
    static std::optional<long> parseRowCount(const QString& text);
    // Sets `value` from `text`; when it is no row count, the message that says which count
    // (`what`) is wrong, else nullopt.
    static std::optional<QString> checkedCount(const QString& text, const QString& what, std::optional<long>& value);

    // Runs one spreadsheet step; a failure skips it. Returns whether the step completed.
    template <class Step>
    static bool skipOnError(Step&& step)
    {
        try {
            step();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    const RunStats& stats() const { return m_stats; }

private:
    void deleteRows(sheet::Worksheet& sheet, const std::vector<unsigned>& rowsBottomUp);
    // Row i's workbook as read ahead, or read now when no thread reads ahead.
    sheet::LoadedWorkbook loadSource(int i);
    int readThreads() const;

    MergeHost& m_host;
    RunEnvironment m_env;
    std::vector<SourceRow> m_rows;
    QString m_mergeBookPath;
    std::unique_ptr<sheet::Application> m_app;
    std::unique_ptr<SourceReadAhead> m_readAhead;
    std::vector<int> m_readAheadRows;   // the rows it reads, in order
    sheet::Workbook* m_result = nullptr;
    sheet::Workbook* m_source = nullptr;
    QString m_failureReason;
    RunStats m_stats;
    double m_engineStarted = 0;  // seconds on the stats clock
    double m_engineStartedCpu = 0;  // the run thread's processor time then
    enum class WriteState { NotYet, Written, Failed };
    WriteState m_write = WriteState::NotYet;
};

} // namespace merge
