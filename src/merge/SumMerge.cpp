#include "merge/SumMerge.h"

#include "merge/RunFrame.h"
#include "sheet/engine/Application.h"
#include "sheet/engine/Range.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetName.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

namespace merge {

namespace {

// Wipes before a ticked source opens and again when its row ends.
constexpr int kWipes = 4;

// One chosen name's block of one source: from A1 to (lastDataRow, used width).
struct Block {
    sheet::Worksheet* source = nullptr;
    sheet::Worksheet* result = nullptr;  // null: the result has no sheet of this name
    std::string range;                   // "A1:$F$120"
};

std::string blockRange(long lastRow, long columns)
{
    return "A1:" + sheet::cellAddressText(sheet::RowIndex(lastRow - 1), sheet::ColIndex(columns - 1), true, true);
}

// The blocks of one source in the order of the chosen names. A source whose block would not fit
// its result sheet gives nothing at all (and says so) rather than being added in part.
bool blocksOf(const RunFrame& frame, sheet::Workbook& source, sheet::Workbook& result, const QStringList& names,
              bool valuesOnly, std::vector<Block>& blocks)
{
    for (const QString& name : names) {
        sheet::Worksheet* s = SumMerge::sheetNamed(source, name);
        if (!s)
            continue;  // a source without this sheet adds nothing for it
        const long lastRow = RunFrame::FindLastRow(*s);
        const long columns = RunFrame::usedWidth(*s);
        sheet::Worksheet* r = result.findSheet(name.toStdString());
        if (r && (lastRow > long(r->grid().rows) || columns > long(r->grid().cols)
                  || !frame.resultCanHold(*s, 1, lastRow, columns, valuesOnly))) {
            blocks.clear();
            return false;
        }
        blocks.push_back({s, r, blockRange(lastRow, columns)});
    }
    return true;
}

// Row 0: the block arrives whole, formulas and formats included.
void pasteWhole(sheet::Workbook& resultBook, const Block& b)
{
    RunFrame::skipOnError([&] { b.source->Activate(); });
    if (!RunFrame::skipOnError([&] { b.source->Range(b.range).Copy(); }))
        return;
    RunFrame::skipOnError([&] { resultBook.Activate(); });
    RunFrame::skipOnError([&] { b.result->Activate(); });
    RunFrame::skipOnError([&] { b.result->Range("A1").Select(); });
    RunFrame::skipOnError([&] { b.result->Paste(); });
    RunFrame::skipOnError([&] { b.result->PasteSpecial(sheet::xlPasteValuesAndNumberFormats); });
}

// Later rows: the block turned into values in the open copy (the file is never written), then
// its values and number formats added onto the result from A1.
void addOn(const Block& b)
{
    RunFrame::skipOnError([&] { b.source->Activate(); });
    if (!RunFrame::skipOnError([&] { b.source->Range(b.range).Copy(); }))
        return;
    RunFrame::skipOnError([&] { b.source->Range("A1").Select(); });
    RunFrame::skipOnError([&] { b.source->Range("A1").PasteSpecial(sheet::xlPasteValuesAndNumberFormats); });
    if (!RunFrame::skipOnError([&] { b.source->Range(b.range).Copy(); }))
        return;
    RunFrame::skipOnError([&] { b.result->Activate(); });
    RunFrame::skipOnError([&] { b.result->Range("A1").Select(); });
    RunFrame::skipOnError([&] {
        b.result->Range("A1").PasteSpecial(sheet::xlPasteValuesAndNumberFormats, sheet::xlPasteSpecialOperationAdd,
                                           false, false);
    });
}

} // namespace

SumMerge::SumMerge(MergeHost& host, RunEnvironment env) : m_host(host), m_env(std::move(env)) {}

sheet::Worksheet* SumMerge::sheetNamed(sheet::Workbook& book, const QString& name)
{
    const std::string wanted = name.toStdString();
    for (std::size_t j = 0; j < book.sheetCount(); ++j)
        if (book.sheet(j).name() == wanted)
            return &book.sheet(j);
    return nullptr;
}

SumMerge::Outcome SumMerge::run(const std::vector<SourceRow>& rows, const SumChoice& choice)
{
    Outcome outcome;
    RunFrame frame(m_host, m_env, rows);
    m_host.clearReport();
    m_host.showReportWindow();
    if (!frame.makeResultFile()) {
        m_host.returnToMainWindow();
        return outcome;
    }
    outcome.mergeBookPath = frame.mergeBookPath();
    const double started = RunStats::now();
    if (!frame.startEngine())
        return outcome;
    outcome.started = true;
    sheet::Workbook& result = frame.resultBook();

    // One new sheet per row of caiwu0. Each add goes before the active sheet; the renames follow
    // positions, and a name the workbook already holds is refused, leaving the given name.
    const long m = long(choice.firstBookSheets.size());
    for (long p = 0; p < m; ++p)
        RunFrame::skipOnError([&] { result.worksheets().Add(); });
    for (long p = 0; p < m; ++p)
        RunFrame::skipOnError(
            [&] { result.worksheets(p + 1).setName(choice.firstBookSheets[int(p)].toStdString()); });
    // A chosen name with no sheet in the result (chosen for an earlier first workbook) gets one at
    // the end, so the sources' blocks of that name are not dropped while their rows say OK.
    for (const QString& name : choice.sumSheets) {
        const std::string text = name.toStdString();
        if (sheet::checkSheetName(text) == sheet::SheetNameProblem::None && !result.findSheet(text))
            RunFrame::skipOnError([&] { result.insertSheet(result.sheetCount(), text); });
    }

    frame.setRowCountOnBars();
    const int n = frame.rowCount();
    for (int i = 0; i < n; ++i) {
        frame.showRowProgress(i);
        m_host.clearClipboard();
        if (frame.row(i).ticked) {
            frame.wipeClipboard(kWipes);
            sheet::Workbook* source = frame.openSource(i);
            bool ok = RunFrame::outcomeTest(source);
            std::vector<Block> blocks;
            if (ok)
                ok = blocksOf(frame, *source, result, choice.sumSheets, i != 0, blocks);
            frame.reportRow(i, ok);
            for (const Block& b : blocks) {
                if (!b.result)
                    continue;
                if (i == 0)
                    pasteWhole(result, b);
                else
                    addOn(b);
            }
        }
        frame.wipeClipboard(kWipes);
        frame.closeSource();
    }

    long count = 0;
    RunFrame::skipOnError([&] { count = result.worksheets().count(); });
    for (long s = 1; s <= count; ++s)
        RunFrame::skipOnError([&] { result.worksheets(s).Columns("A:Z").autofit(); });

    const double merged = RunStats::now();
    outcome.written = frame.handOver();
    outcome.stats = frame.stats();
    outcome.stats.mergeSeconds = merged - started - outcome.stats.readSeconds;
    return outcome;
}

} // namespace merge
