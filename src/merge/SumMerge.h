#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
#include "merge/RunStats.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace merge {

// The sum page's two lists as the run reads them.
struct SumChoice {
    QStringList firstBookSheets;  // caiwu0: one new result sheet per row, named after it
    QStringList sumSheets;        // caiwu1: the names whose sheets are added up, in this order
};

// The sum by sheet name: for every chosen name, the block from A1 of each ticked source's sheet of
// that name lands on A1 of the result sheet of that name. Row 0 of the list (ticked) is pasted
// whole, formulas and formats included; every later ticked row is added on, value by value, with
// its number formats.
class SumMerge {
public:
    SumMerge(MergeHost& host, RunEnvironment env);

    struct Outcome {
        bool started = false;  // false: stopped before the first row
        bool written = false;  // the result reached its file
        QString mergeBookPath;
        RunStats stats;
    };

    Outcome run(const std::vector<SourceRow>& rows, const SumChoice& choice);

    // The source sheet named exactly `name` (letter case included), or null.
    static sheet::Worksheet* sheetNamed(sheet::Workbook& book, const QString& name);

private:
    MergeHost& m_host;
    RunEnvironment m_env;
};

} // namespace merge
