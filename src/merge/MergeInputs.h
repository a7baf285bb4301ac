#pragma once

#include "platform/Services.h"

#include <QString>

#include <array>
#include <vector>

namespace merge {

// One row of the source-file list, in list order.
struct SourceRow {
    QString path;
    bool ticked = true;
};

// The two settings below the pages that the chain merges read.
struct MergeOptions {
    bool valuesOnly = false;       // paste values and number formats only
    bool removeEmptyRows = false;  // delete rows without any value after the last source
};

// Where a run finds its templates and puts its result, and the clock that names the result.
struct RunEnvironment {
    platform::Paths paths;
    const platform::Clock* clock = nullptr;
    // Threads that read sources ahead of the run: 0 one per core, 1 none (each source is read
    // at its turn). The result is the same byte for byte either way.
    int readThreads = 0;
};

// The fuzzy chain page: all sheets or the ticked positions, and the header and footer texts as the
// user typed them (checked when the run starts).
struct FuzzyChainOptions {
    static constexpr int kPositions = 31;
    bool allSheets = true;
    std::array<bool, kPositions> positions{};  // position k chooses worksheet k + 1
    QString headerText = QStringLiteral("0");
    QString footerText = QStringLiteral("0");
};

} // namespace merge
