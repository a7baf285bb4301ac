#pragma once

#include "merge/MergeHost.h"
#include "merge/MergeInputs.h"
#include "merge/ResultFile.h"
#include "merge/RunStats.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace merge {

// The sheet-insert page: all sheets or the ticked positions, and the output folder in force.
struct SheetInsertOptions {
    static constexpr int kPositions = 31;
    bool allSheets = true;
    std::array<bool, kPositions> positions{};  // position k chooses worksheet k + 1
    QString outputFolder;                      // ends with a separator
};

// The sheet insert: every chosen sheet of every ticked source is copied whole, as a sheet of its
// own, behind the last sheet of a result made from a template in the output folder. It is the one
// merge that writes into the output folder and does not use the clipboard.
class SheetInsertMerge {
public:
    // Asks the user a Yes/No question (information icon, the application's title); true for Yes.
    using Question = std::function<bool(const QString& text)>;

    // Without a question every answer is Yes.
    SheetInsertMerge(MergeHost& host, RunEnvironment env, Question ask = {});

    struct Outcome {
        bool started = false;      // false: stopped before the first row, the user was told why
        bool written = false;      // the result reached its file
        bool stoppedEarly = false; // No at the many-sheets warning
        QString resultPath;
        int resultSheetCount = 0;
        RunStats stats;
    };

    Outcome run(const std::vector<SourceRow>& rows, const SheetInsertOptions& page);

    // The count of result sheets at which the warning comes (once: it tests for equality).
    static constexpr int kWarnAtSheetCount = 254;
    static QString warningText();

    // ".xlsx" when a row's path holds "xlsx" in lower case (no dot needed, ticked or not), else ".xls".
    static QString extensionFor(const std::vector<SourceRow>& rows);
    static QString templateName(const QString& extension);  // "test00.xlsx" or "test00.xls"
    // Whether worksheet j (1-based) of a source is copied.
    static bool takes(const SheetInsertOptions& page, long j);
    // nullopt when `folder` can take the result; otherwise a message that says what is wrong.
    static std::optional<QString> folderProblem(const QString& folder);

private:
    // The template copied to a free name in the output folder, or why that could not be done.
    ResultFile::Made makeResultFile(const std::vector<SourceRow>& rows, const SheetInsertOptions& page) const;

    MergeHost& m_host;
    RunEnvironment m_env;
    Question m_ask;
};

} // namespace merge
