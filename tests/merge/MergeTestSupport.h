#pragma once

#include "RecordingHost.h"
#include "merge/MergeInputs.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace mergetest {

// A sheet as a test writes it: rows of cell texts. A text that reads as a number is stored as a
// number, "" leaves the cell out.
struct SheetSpec {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

// `rows` rows with "<tag><row>" in column A and the row number in column B.
SheetSpec labelled(const std::string& name, const std::string& tag, int rows);

// Writes a workbook in the format the extension names.
void writeBook(const QString& path, const std::vector<SheetSpec>& sheets);

// A private folder holding the program folder (with one-sheet templates, or `templateSheets`
// sheets), the work root and a folder for sources.
class Sandbox {
public:
    explicit Sandbox(int templateSheets = 1);

    QString source(const QString& name) const;
    QString tempDir() const { return paths.tempDir(); }
    merge::RunEnvironment env() const { return {paths, &clock}; }
    // Names of the files in the work folder's TEMP.
    QStringList resultFiles() const;

    platform::Paths paths;
    FixedClock clock;

private:
    QTemporaryDir m_dir;
};

// A workbook read back with our reader.
struct ReadBook {
    sheet::SharedTables tables;
    std::unique_ptr<sheet::Workbook> book;
};
std::unique_ptr<ReadBook> readBook(const QString& path);

// The text of every row's cell in `col` (numbers without decimals), "" for an empty cell.
std::vector<std::string> columnTexts(const sheet::Worksheet& sheet, sheet::ColIndex col = 0);

// A one-sheet workbook whose A1 holds the formula B1+1 (cached result 45001) in the number format
// yyyy-mm-dd, below 45000 in B1.
void writeDatedFormula(const QString& path, const std::string& sheetName);
// Checks that A1 of `ws` is that cell after a merge: the formula with its result and format, or
// with valuesOnly the result as a plain number in the same format.
void expectDatedFormula(const ReadBook& read, const sheet::Worksheet& ws, bool valuesOnly);

// One run of the headless driver the build puts beside the tests (MERGER_BIN_DIR).
struct ToolRun {
    int exitCode = -1;  // -1 when it did not finish in time
    QStringList out;    // standard output lines, a final "result: <path>" line included
    QString err;
    QString result;     // the path of that final line, "" when there is none
};
ToolRun mergeRun(const QStringList& args);

// Runs `script` of tests/merge/scripts with python3 to write fixtures into `folder`. Returns ""
// when it did; otherwise sets *missing when python3 or one of `modules` is not installed, or
// returns the script's complaint.
QString makePythonFixtures(const char* script, const QString& folder, const QString& modules, bool* missing);

// The path of `script` in tests/merge/scripts.
QString scriptPath(const char* script);

} // namespace mergetest
