#pragma once

#include <QString>

#include <filesystem>

namespace reporttest {

std::filesystem::path fsPath(const QString& path);

// Writes a one-sheet workbook, in the format the extension names, with 1..rows down column A.
void writeNumbers(const QString& path, int rows);

} // namespace reporttest
