#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
#include "merge/RunFrame.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace merge {

// One row of the chain page's chosenSheets: a sheet name with its own header and footer counts,
// as the texts the lists hold (checked when the run starts).
struct ChainSheet {
    QString name;
    QString headerText = QStringLiteral("0");
    QString footerText = QStringLiteral("0");
};

// The chain merge by sheet name: for every chosen name, the block of the same-named sheet of every
// ticked source goes below the blocks already on the result sheet of that name. The list's first
// row keeps each sheet's header rows and its last row the footer rows; first and last are list
// positions, ticked or not.
class ChainMerge {
public:
    ChainMerge(MergeHost& host, RunEnvironment env);

    using Outcome = RunOutcome;

    // One run from the checks of the counts to the hand-over. `firstBookSheets` are the sheet
    // names of the first workbook as the page shows them; every one gets a result sheet.
    Outcome run(const std::vector<SourceRow>& rows, const MergeOptions& options, const QStringList& firstBookSheets,
                const std::vector<ChainSheet>& chosenSheets);

    // The class of list row i of n: the first row keeps the header, the last (when it is not
    // also the first) the footer.
    static RunFrame::BlockKind kindOf(int row, int rowCount);

    // The sheet of `book` bearing exactly `name` (letter case included); null when it has none.
    static sheet::Worksheet* sheetNamed(const sheet::Workbook& book, const QString& name);

    // Adds one sheet per name before the active sheet and gives sheet j + 1 name j, unless a
    // sheet already bears name j exactly; that sheet then takes the blocks. The template's own
    // sheets keep their names and places.
    static void addResultSheets(sheet::Workbook& result, const QStringList& names);

private:
    MergeHost& m_host;
    RunEnvironment m_env;
};

} // namespace merge
