#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace chaintest {

using Texts = std::vector<std::string>;
// Every sheet of a workbook in order: its name and the texts of its column A, trailing empty
// rows left out.
using SheetColumns = std::vector<std::pair<std::string, Texts>>;

// Whether python3 with openpyxl and xlrd can read results back.
bool oracleAvailable();

// The sheets as openpyxl (.xlsx) or xlrd (.xls) read them. Fails the calling test when the reader
// refuses the file; empty when the oracle is missing.
SheetColumns oracleSheets(const QString& path);

// The same view through our own reader.
SheetColumns ownSheets(const QString& path);

// The oracle's view where it is installed, else our own reader's.
SheetColumns readBack(const QString& path);

} // namespace chaintest
