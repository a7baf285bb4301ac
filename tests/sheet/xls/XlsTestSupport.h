#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xlstest {

// One line per sheet, then per non-empty cell ("Sheet1!B2 n 3.5 fmt=0.00 font=Arial/10/b"),
// then the sheet's widths, heights, hidden rows and columns and merges: a readable text to
// compare two workbooks by.
std::string dump(const sheet::Workbook& book);

// A workbook with one of each thing the .xls writer carries: five sheets (Chinese names,
// hidden ones), every cell type, formulas with cached results, fonts, fills, borders, number
// formats, widths, heights, merges and a string table that runs over several records.
void fillSample(sheet::Workbook& book);

// Empty when equal; otherwise the first lines that differ, for a short failure message.
std::string difference(const std::string& expected, const std::string& actual);

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Runs /usr/bin/python3 with a script from this folder; the exit status and what it printed.
struct ScriptResult {
    int status = -1;
    std::string output;
};
ScriptResult runPython(const std::string& script, const std::vector<std::string>& args);
// Whether Debian's python has the module (the tests that need it skip otherwise).
bool pythonHas(const std::string& module);

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace xlstest
