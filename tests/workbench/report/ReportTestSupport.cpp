/*
 * Helpers for the report tests: turning Qt paths into std::filesystem paths and writing small
 * number workbooks used as sources and templates.
 */
#include "ReportTestSupport.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <QDir>
#include <QFileInfo>

namespace reporttest {

// Goes through UTF-16 so that non-ASCII paths keep their characters.
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

void writeNumbers(const QString& path, int rows)
{
    sheet::SharedTables tables;
    // Only an exact ".xls" ending gives the old format; "a.xlsx" ends in "xlsx" and is written as
    // Xlsx.
    sheet::Workbook book(tables, path.endsWith(".xls") ? sheet::FileFormat::Xls : sheet::FileFormat::Xlsx);
    sheet::Worksheet& ws = book.appendSheet("Sheet1");
    for (int r = 0; r < rows; ++r)
        ws.setNumber(sheet::RowIndex(r), 0, r + 1);
    QDir().mkpath(QFileInfo(path).absolutePath());
    sheet::io::writeWorkbook(book, fsPath(path));
}

} // namespace reporttest
