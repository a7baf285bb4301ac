#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
#include "merge/RunFrame.h"
#include "merge/RunStats.h"

#include <QString>

#include <optional>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace merge {

// The fuzzy chain: the data of every chosen sheet of every ticked source, one block below the
// other on the first sheet of the result, whatever the sheets are called. Only the first block of
// the list's first row keeps the header rows and only the last block of its last row the footer
// rows; first and last are list positions, ticked or not.
class FuzzyChainMerge {
public:
    FuzzyChainMerge(MergeHost& host, RunEnvironment env);

    using Outcome = RunOutcome;

    // One run from the checks of the page to the hand-over.
    Outcome run(const std::vector<SourceRow>& rows, const MergeOptions& options, const FuzzyChainOptions& page);

    using BlockKind = RunFrame::BlockKind;
    using Block = RunFrame::Block;

    // The blocks of one ticked source in paste order.
    static std::vector<Block> blocksOf(sheet::Workbook& source, int row, int rowCount,
                                       const FuzzyChainOptions& page, long headerRows, long footerRows);

private:
    MergeHost& m_host;
    RunEnvironment m_env;
};

} // namespace merge
