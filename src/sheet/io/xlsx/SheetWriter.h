#pragma once

#include "sheet/io/xlsx/Deflater.h"
#include "sheet/model/Worksheet.h"

#include <string>
#include <vector>

namespace sheet::io::xlsx {

class SharedStringsWriter;
class StylesWriter;

// One xl/worksheets/sheetN.xml, streamed in chunks to the deflater as it is built: columns, rows
// and cells exactly as the model holds them, then the merged areas.
//
// The sheet-level parts follow <mergeCells> in this order, each from a member of its own named
// after its element: conditionalFormatting, dataValidations, hyperlinks, then legacyDrawing
// (comments). Parts that need package members of their own (comments, external hyperlinks)
// add them through the relationships of the sheet.
//
// Throws SheetError(LimitExceeded) for a text or formula longer than a cell can hold; nothing
// is cut.
class SheetWriter {
public:
    SheetWriter(const Worksheet& sheet, bool selected, StylesWriter& styles, SharedStringsWriter& strings);

    DeflatedMember write(Deflater& deflater);
    // External hyperlink targets the sheet's XML names as "rId1" upward; filled by write().
    const std::vector<std::string>& linkTargets() const { return m_linkTargets; }

private:
    void writeSheetViews();
    void writeSheetFormat();
    void writeColumns();
    void writeRows();
    void writeMergeCells();
    void writeHyperlinks();
    void flushChunk();

    const Worksheet& m_sheet;
    bool m_selected;
    StylesWriter& m_styles;
    SharedStringsWriter& m_strings;
    Deflater* m_deflater = nullptr;
    std::string m_out;
    std::vector<std::string> m_linkTargets;
};

} // namespace sheet::io::xlsx
