/*
 * Runs the fuzzy chain merge and decides which parts of each source are pasted. The run first
 * parses the header and footer counts, then makes the result file and starts the engine. It
 * empties every result sheet and walks the list row by row. For each ticked row it opens the
 * source, asks blocksOf for the blocks in paste order, and checks that they fit and that the
 * result can hold them. It reports the row, then pastes each block at the first free row of the
 * result's first sheet. After the last row come the optional empty-row pass, the sheet naming, the
 * write through the closing message and the hand-over.
 */
#include "merge/FuzzyChainMerge.h"

#include "merge/RunFrame.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>

namespace merge {

namespace {

// Wipes in a row: before the source opens, after its report line, at the end of the row.
constexpr int kWipes = 4;

// Whether the blocks, one below the other, fit below what `target` already holds.
bool fitsBelow(const sheet::Worksheet& target, const std::vector<FuzzyChainMerge::Block>& blocks)
{
    // Adds up the rows of every non-blank block and keeps the widest column count. For example,
    // blocks of 10 rows by 3 columns and 5 rows by 7 columns need 15 rows and 7 columns below what
    // the target holds.
    long rowsNeeded = 0, widest = 0;
    for (const FuzzyChainMerge::Block& b : blocks) {
        // An empty sheet's block pastes nothing, and the next block lands where this one would.
        if (b.sheet->isBlank() && b.sheet->merges().empty())
            continue;
        rowsNeeded += b.rowCount();
        widest = std::max(widest, b.columns);
    }
    return RunFrame::fitsBelow(target, rowsNeeded, widest);
}

} // namespace

// The host is held by reference, so it must outlive the merge.
FuzzyChainMerge::FuzzyChainMerge(MergeHost& host, RunEnvironment env) : m_host(host), m_env(std::move(env)) {}

// Returns nothing for a source with no matching sheets. Blocks that blockOf finds empty are
// dropped rather than kept as gaps.
std::vector<FuzzyChainMerge::Block> FuzzyChainMerge::blocksOf(sheet::Workbook& source, int i, int n,
                                                              const FuzzyChainOptions& page, long headerRows,
                                                              long footerRows)
{
    std::vector<Block> blocks;
    // Sheet numbers are 1-based here and converted to the book's 0-based index.
    const auto add = [&](long sheetNumber, BlockKind kind) {
        if (auto block = RunFrame::blockOf(source.sheet(std::size_t(sheetNumber - 1)), kind, headerRows, footerRows))
            blocks.push_back(*block);
    };
    const long count = long(source.sheetCount());
    // With three rows in the list and two sheets per source, row 0 gives First then Middle. Row 1
    // gives Middle twice. Row 2 gives Middle then Last.
    if (page.allSheets) {
        for (long j = 1; j <= count; ++j) {
            // The first test comes first: a lone block is a first block.
            const BlockKind kind = (i == 0 && j == 1)               ? BlockKind::First
                                   : (i == n - 1 && j == count) ? BlockKind::Last
                                                                : BlockKind::Middle;
            add(j, kind);
        }
        return blocks;
    }

    // The first and last ticked positions are taken over all positions, not just the ones this
    // source has. With positions 0 and 4 ticked and a three-sheet source, the last row's only
    // block is not Last, so it loses its footer rows.
    int firstPick = 0, lastPick = 0;
    for (int k = 0; k < FuzzyChainOptions::kPositions; ++k)
        if (page.positions[std::size_t(k)]) {
            firstPick = k;
            break;
        }
    for (int k = FuzzyChainOptions::kPositions - 1; k >= 0; --k)
        if (page.positions[std::size_t(k)]) {
            lastPick = k;
            break;
        }
    // Positions past the source's sheet count give nothing for it.
    const long highest = count > FuzzyChainOptions::kPositions ? FuzzyChainOptions::kPositions - 1 : count - 1;
    // When no position is ticked, or the source has no sheets (highest is -1), no block is added.
    for (long k = 0; k <= highest; ++k) {
        if (!page.positions[std::size_t(k)])
            continue;
        const BlockKind kind = (i == 0 && k == firstPick)     ? BlockKind::First
                               : (i == n - 1 && k == lastPick) ? BlockKind::Last
                                                               : BlockKind::Middle;
        add(k + 1, kind);
    }
    return blocks;
}

FuzzyChainMerge::Outcome FuzzyChainMerge::run(const std::vector<SourceRow>& rows, const MergeOptions& options,
                                              const FuzzyChainOptions& page)
{
    Outcome outcome;

    // Counts that are no whole numbers would give no sensible block: refuse before anything moves.
    std::optional<long> headerRows, footerRows;
    // Both counts are parsed before either is tested. When both are wrong, the header's message is
    // the one shown.
    for (const auto& problem : {RunFrame::checkedCount(page.headerText, QStringLiteral("表头行数"), headerRows),
                                RunFrame::checkedCount(page.footerText, QStringLiteral("表尾行数"), footerRows)}) {
        if (problem) {
            m_host.showMessage(*problem, {}, platform::MessageBoxes::Icon::Warning);
            return outcome;
        }
    }

    // Nothing has been created when the counts are refused, so there is nothing to undo there.
    RunFrame frame(m_host, m_env, rows);
    m_host.clearReport();
    // makeResultFile has already shown its own message. The report window is not open yet, so
    // returning is enough.
    if (!frame.makeResultFile())
        return outcome;
    outcome.mergeBookPath = frame.mergeBookPath();
    m_host.showReportWindow();
    // startEngine shows its message and brings back the main window itself on failure.
    if (!frame.startEngine())
        return outcome;
    outcome.started = true;

    // Every template sheet is emptied, so the result holds only what this run pastes.
    frame.clearResultSheets();
    frame.setRowCountOnBars();
    sheet::Worksheet* target = nullptr;
    // If the first sheet cannot be reached, target stays null. Rows are still read and reported,
    // but nothing is pasted.
    RunFrame::skipOnError([&] { target = &frame.resultBook().worksheets(1); });

    const int n = frame.rowCount();
    for (int i = 0; i < n; ++i) {
        frame.showRowProgress(i);
        // Unticked rows still move the progress bars and go through the wipes and closeSource at
        // the end of the loop. closeSource does nothing when no source is open.
        if (frame.row(i).ticked) {
            frame.wipeClipboard(kWipes);
            sheet::Workbook* source = frame.openSource(i);
            frame.setCutCopyMode(true);
            // False when the source could not be opened, so the row is reported as failed with the
            // reader's reason.
            bool ok = RunFrame::outcomeTest(source);

            std::vector<Block> blocks;
            if (ok)
                blocks = blocksOf(*source, i, n, page, *headerRows, *footerRows);
            // The fit test comes before the text-length test, so a row that fails both reports
            // only the grid limits.
            if (ok && target && !fitsBelow(*target, blocks)) {
                ok = false;
                blocks.clear();
                frame.setFailureReason(QStringLiteral("its data does not fit below the rows already merged "
                                                      "(the result's grid ends at row %1, column %2)")
                                           .arg(target->grid().rows)
                                           .arg(target->grid().cols));
            }
            // One cell too long for the result fails the whole source. A source is pasted
            // completely or not at all.
            if (ok && !std::all_of(blocks.begin(), blocks.end(),
                                   [&](const Block& b) { return frame.resultCanHold(b, options.valuesOnly); })) {
                ok = false;
                blocks.clear();
            }
            frame.reportRow(i, ok);
            frame.wipeClipboard(kWipes);

            if (target) {
                // firstFreeRow is recomputed before each paste, so each block lands directly below
                // the one pasted before it.
                for (const Block& b : blocks) {
                    const QString destCell = QStringLiteral("A") + QString::number(RunFrame::firstFreeRow(*target));
                    frame.pasteBlock(*b.sheet, b.range, *target, destCell, options.valuesOnly);
                }
            }
        }
        frame.wipeClipboard(kWipes);
        frame.setCutCopyMode(false);
        frame.closeSource();
    }

    // Only the result's first sheet is cleaned, since every block went there.
    if (options.removeEmptyRows && target)
        frame.emptyRowPass(*target);

    // The sheets get their names before the closing message, which writes the result: the user
    // finds them named when the file opens, as after the message in the spreadsheet application.
    long count = 0;
    // With three result sheets, sheet 1 takes the fixed name and sheets 2 and 3 become "Sheet2"
    // and "Sheet3". Each rename is guarded on its own, so one failure does not stop the rest.
    RunFrame::skipOnError([&] { count = frame.resultBook().worksheets().count(); });
    RunFrame::skipOnError([&] { frame.resultBook().worksheets(1).setName("合并表"); });
    for (long j = 2; j <= count; ++j)
        RunFrame::skipOnError([&] { frame.resultBook().worksheets(j).setName("Sheet" + std::to_string(j)); });
    frame.showClosingMessage();

    // The closing message has already written the result. handOver reuses that outcome, then frees
    // the engine and opens the file.
    outcome.written = frame.handOver();
    outcome.stats = frame.stats();
    return outcome;
}

} // namespace merge
