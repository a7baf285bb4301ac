#include "merge/ChainMerge.h"

#include "sheet/model/SheetName.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>

namespace merge {

namespace {

// Wipes before a ticked source opens and at the end of every row.
constexpr int kWipes = 4;

struct Counts {
    long header = 0;
    long footer = 0;
};

// Every chosen sheet's counts as numbers, or the message that names the first wrong one.
std::optional<QString> checkCounts(const std::vector<ChainSheet>& chosen, std::vector<Counts>& counts)
{
    counts.clear();
    for (const ChainSheet& row : chosen) {
        std::optional<long> header, footer;
        const QString sheet = QStringLiteral("工作表“") + row.name + QStringLiteral("”的");
        if (auto problem = RunFrame::checkedCount(row.headerText, sheet + QStringLiteral("表头行数"), header))
            return problem;
        if (auto problem = RunFrame::checkedCount(row.footerText, sheet + QStringLiteral("表尾行数"), footer))
            return problem;
        counts.push_back({*header, *footer});
    }
    return std::nullopt;
}

bool containsSheetName(const QStringList& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return sheet::sameSheetName(n.toStdString(), name); });
}

// The names that get a result sheet: the first book's, then any chosen name that neither they nor
// the template hold (a choice made before the file list changed), so no chosen sheet is dropped.
QStringList resultSheetNames(const sheet::Workbook& result, const QStringList& firstBookSheets,
                             const std::vector<ChainSheet>& chosen)
{
    QStringList names = firstBookSheets;
    for (const ChainSheet& row : chosen) {
        const std::string name = row.name.toStdString();
        if (!containsSheetName(names, name) && !result.findSheet(name))
            names << row.name;
    }
    return names;
}

// A chosen sheet's block from one source and the result sheet it goes to.
struct Placement {
    sheet::Worksheet* target = nullptr;
    RunFrame::Block block;
};

// Whether every block fits below what its result sheet holds, blocks for one sheet together.
bool allFit(const std::vector<Placement>& placements)
{
    std::vector<const sheet::Worksheet*> targets;
    for (const Placement& p : placements)
        if (std::find(targets.begin(), targets.end(), p.target) == targets.end())
            targets.push_back(p.target);
    for (const sheet::Worksheet* target : targets) {
        long rows = 0, widest = 0;
        for (const Placement& p : placements) {
            if (p.target != target)
                continue;
            rows += p.block.rowCount();
            widest = std::max(widest, p.block.columns);
        }
        if (!RunFrame::fitsBelow(*target, rows, widest))
            return false;
    }
    return true;
}

} // namespace

ChainMerge::ChainMerge(MergeHost& host, RunEnvironment env) : m_host(host), m_env(std::move(env)) {}

RunFrame::BlockKind ChainMerge::kindOf(int i, int n)
{
    if (i == 0)
        return RunFrame::BlockKind::First;
    return i < n - 1 ? RunFrame::BlockKind::Middle : RunFrame::BlockKind::Last;
}

sheet::Worksheet* ChainMerge::sheetNamed(const sheet::Workbook& book, const QString& name)
{
    const std::string wanted = name.toStdString();
    for (std::size_t j = 0; j < book.sheetCount(); ++j)
        if (book.sheet(j).name() == wanted)
            return &book.sheet(j);
    return nullptr;
}

void ChainMerge::addResultSheets(sheet::Workbook& result, const QStringList& names)
{
    for (qsizetype j = 0; j < names.size(); ++j) {
        sheet::Worksheet* added = nullptr;
        RunFrame::skipOnError([&] { added = &result.worksheets().Add(); });
        // A new sheet's own name must not be one of the names still to be placed: the renaming
        // below would take it for a sheet of that name, and a later rename could take it away.
        if (added && containsSheetName(names, added->name())) {
            for (int k = 1;; ++k) {
                const std::string free = "Sheet" + std::to_string(k);
                if (!result.findSheet(free) && !containsSheetName(names, free)) {
                    RunFrame::skipOnError([&] { added->setName(free); });
                    break;
                }
            }
        }
    }
    for (qsizetype j = 0; j < names.size(); ++j) {
        if (sheetNamed(result, names[j]))
            continue;
        // A name the result cannot take (it differs from a template sheet's only in letter case)
        // is skipped; that sheet then takes the blocks.
        RunFrame::skipOnError([&] { result.worksheets(long(j) + 1).setName(names[j].toStdString()); });
    }
}

ChainMerge::Outcome ChainMerge::run(const std::vector<SourceRow>& rows, const MergeOptions& options,
                                    const QStringList& firstBookSheets, const std::vector<ChainSheet>& chosenSheets)
{
    Outcome outcome;

    // Counts that are no whole numbers would give no sensible block: refuse before anything moves.
    std::vector<Counts> counts;
    if (auto problem = checkCounts(chosenSheets, counts)) {
        m_host.showMessage(*problem, {}, platform::MessageBoxes::Icon::Warning);
        return outcome;
    }

    RunFrame frame(m_host, m_env, rows);
    m_host.clearReport();
    m_host.showReportWindow();
    if (!frame.makeResultFile()) {
        m_host.returnToMainWindow();
        return outcome;
    }
    outcome.mergeBookPath = frame.mergeBookPath();
    if (!frame.startEngine())
        return outcome;
    outcome.started = true;

    sheet::Workbook& result = frame.resultBook();
    addResultSheets(result, resultSheetNames(result, firstBookSheets, chosenSheets));
    const auto resultSheet = [&](const QString& name) {
        sheet::Worksheet* target = nullptr;
        RunFrame::skipOnError([&] { target = &result.worksheets(name.toStdString()); });
        return target;
    };
    frame.setRowCountOnBars();

    const int n = frame.rowCount();
    for (int i = 0; i < n; ++i) {
        frame.showRowProgress(i);
        frame.wipeClipboard(1);
        if (frame.row(i).ticked) {
            frame.wipeClipboard(kWipes);
            sheet::Workbook* source = frame.openSource(i);
            frame.setCutCopyMode(true);
            bool ok = RunFrame::outcomeTest(source);

            std::vector<Placement> placements;
            for (std::size_t k = 0; ok && k < chosenSheets.size(); ++k) {
                sheet::Worksheet* ws = sheetNamed(*source, chosenSheets[k].name);
                sheet::Worksheet* target = ws ? resultSheet(chosenSheets[k].name) : nullptr;
                if (!target)
                    continue;
                if (auto block = RunFrame::blockOf(*ws, kindOf(i, n), counts[k].header, counts[k].footer))
                    placements.push_back({target, *block});
            }
            const auto held = [&](const Placement& p) { return frame.resultCanHold(p.block, options.valuesOnly); };
            if (ok && !(allFit(placements) && std::all_of(placements.begin(), placements.end(), held))) {
                ok = false;
                placements.clear();
            }
            frame.reportRow(i, ok);

            for (const Placement& p : placements) {
                const QString destCell = QStringLiteral("A") + QString::number(RunFrame::firstFreeRow(*p.target));
                frame.pasteBlock(*p.block.sheet, p.block.range, *p.target, destCell, options.valuesOnly);
            }
        }
        frame.wipeClipboard(kWipes);
        frame.setCutCopyMode(false);
        frame.closeSource();
    }

    if (options.removeEmptyRows) {
        for (const ChainSheet& row : chosenSheets)
            if (sheet::Worksheet* target = resultSheet(row.name))
                frame.emptyRowPass(*target);
    }

    frame.showClosingMessage();
    outcome.written = frame.handOver();
    outcome.stats = frame.stats();
    return outcome;
}

} // namespace merge
