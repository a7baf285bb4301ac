#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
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

    struct Outcome {
        bool started = false;     // false: refused or stopped before the first row
        bool written = false;     // the result reached its file
        QString mergeBookPath;
        RunStats stats;
    };

    // One run from the checks of the page to the hand-over.
    Outcome run(const std::vector<SourceRow>& rows, const MergeOptions& options, const FuzzyChainOptions& page);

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

    // The blocks of one ticked source in paste order.
    static std::vector<Block> blocksOf(sheet::Workbook& source, int row, int rowCount,
                                       const FuzzyChainOptions& page, long headerRows, long footerRows);

private:
    MergeHost& m_host;
    RunEnvironment m_env;
};

} // namespace merge
