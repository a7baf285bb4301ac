#pragma once

#include "sheet/model/Worksheet.h"

#include <optional>
#include <string>
#include <string_view>

namespace sheet::io::csv {

// Comma-separated text (already UTF-8) into a worksheet. Records end at CR, LF or CR LF; a field
// in double quotes may hold commas, line breaks and "" for a quote. Fields that read as plain
// decimal or exponent numbers become numbers, everything else stays text; empty fields leave no
// cell. Throws SheetError(OutsideGrid) for more rows or columns than a sheet holds.
class CsvReader {
public:
    explicit CsvReader(Worksheet& sheet) : m_sheet(sheet) {}
    void read(std::string_view text);

    // The number a field stands for, or nullopt when it is to stay text: not a plain decimal or
    // exponent form, a leading zero ("007", kept as written), or an integer of more than 15
    // digits (identity and account numbers would lose their last digits).
    static std::optional<double> numberOf(std::string_view field);

    // A file name stem made into a sheet name: characters a sheet name cannot hold become "_",
    // at most 31 characters, "Sheet1" when nothing is left.
    static std::string sheetNameFor(std::string_view stem);

private:
    void emit(std::string_view field);

    Worksheet& m_sheet;
    std::uint64_t m_row = 0;
    std::uint64_t m_col = 0;
};

} // namespace sheet::io::csv
