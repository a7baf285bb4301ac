#pragma once

#include "sheet/io/xlsx/SharedFormulaPlan.h"
#include "sheet/model/Worksheet.h"

#include <memory>
#include <string>

namespace sheet::io::xlsx {

class SharedStringsWriter;
class StylesWriter;

// The <row> elements of a range of rows, for <sheetData>. Only reads: the styles and texts of
// the rows must have been registered first (register_()), so that several ranges of one sheet
// can be written at the same time. Throws SheetError(LimitExceeded) for a text or formula longer
// than a cell holds.
class SheetRowsWriter {
public:
    SheetRowsWriter(const Worksheet& sheet, const StylesWriter& styles, const SharedStringsWriter& strings)
        : m_sheet(sheet), m_styles(styles), m_strings(strings), m_shared(std::make_shared<SharedFormulaPlan>(sheet)) {}

    // Gives the styles and texts of row r their indexes, in first-use order; returns the number
    // of cells the row writes.
    static std::size_t register_(const Worksheet& sheet, RowIndex r, StylesWriter& styles, SharedStringsWriter& strings);

    void write(std::string& out, RowIndex first, RowIndex last) const;  // rows first to last - 1

private:
    void writeRow(std::string& out, RowIndex r, const RowData& row) const;
    void writeCell(std::string& out, RowIndex r, const Cell& cell) const;
    void writeCellStart(std::string& out, RowIndex r, const Cell& cell, const char* type) const;
    void checkText(const std::string& text, std::size_t limit, RowIndex r, ColIndex c, const char* what) const;

    const Worksheet& m_sheet;
    const StylesWriter& m_styles;
    const SharedStringsWriter& m_strings;
    std::shared_ptr<const SharedFormulaPlan> m_shared;  // shared with the copies that write blocks
};

// "AB12" for a 0-based cell.
void appendCellRef(std::string& out, RowIndex r, ColIndex c);

} // namespace sheet::io::xlsx
