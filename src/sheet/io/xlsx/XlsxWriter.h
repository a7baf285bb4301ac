#pragma once

#include "sheet/model/Workbook.h"

#include <cstddef>
#include <filesystem>

namespace sheet::io::xlsx {

// What one .xlsx cell can hold, in characters (UTF-16 code units).
inline constexpr std::size_t kMaxCellText = 32767;
inline constexpr std::size_t kMaxFormulaText = 8192;

// Writes a workbook as .xlsx exactly as the model holds it: every cell type and cached formula
// result, the styles in use, column widths, row heights, hidden rows, columns and sheets, merged
// ranges and the active sheet. Members are deflated on `deflateThreads` threads (0: one per core,
// up to 8); the bytes come out the same for any count. Writes `path` directly; the caller picks
// a temporary name.
// Throws SheetError: InvalidName / DuplicateName for sheet names a workbook cannot hold,
// LimitExceeded for a text or formula longer than a cell holds (nothing is cut), Io when the
// file cannot be written.
class XlsxWriter {
public:
    XlsxWriter(const Workbook& book, const std::filesystem::path& path, unsigned deflateThreads = 0);
    void write();

private:
    void checkSheetNames() const;

    const Workbook& m_book;
    std::filesystem::path m_path;
    unsigned m_threads;
};

} // namespace sheet::io::xlsx
