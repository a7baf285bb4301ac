#pragma once

#include "sheet/model/Workbook.h"

#include <filesystem>

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;

namespace sheet::io::xlsx {

class XlsxFormats;

// Writes a workbook as .xlsx through libxlsxwriter: values, formulas with their cached results,
// formats, column widths (to the pixel), row heights, hidden rows, columns and sheets, merged
// ranges and the active sheet. Writes `path` directly; the caller picks a temporary name.
// Throws SheetError: InvalidName / DuplicateName for sheet names a workbook cannot hold,
// LimitExceeded for texts longer than a cell holds, Io when the file cannot be written.
class XlsxWriter {
public:
    XlsxWriter(const Workbook& book, const std::filesystem::path& path);
    void write();

private:
    void writeSheet(const Worksheet& sheet, lxw_worksheet* out, XlsxFormats& formats);
    void writeColumns(const Worksheet& sheet, lxw_worksheet* out, XlsxFormats& formats);
    void writeMerges(const Worksheet& sheet, lxw_worksheet* out);

    const Workbook& m_book;
    std::filesystem::path m_path;
};

} // namespace sheet::io::xlsx
