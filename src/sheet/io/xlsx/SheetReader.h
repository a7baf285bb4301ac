#pragma once

#include "sheet/io/xlsx/ConditionalFormatReader.h"
#include "sheet/io/xlsx/DataValidationReader.h"
#include "sheet/io/xlsx/StylesReader.h"
#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/Cell.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet::io::xlsx {

// What every sheet of one package shares while it loads.
struct SheetContext {
    const std::vector<std::uint32_t>& sharedStrings;  // pool id per shared string index
    const XlsxStyles& styles;
    bool date1904 = false;                            // serials of date cells move to the 1900 system
    std::string missingSharedStrings;                 // the shared strings part named but absent
};

// One worksheet part into a Worksheet: cell values, formulas with their cached results (shared
// formulas kept as one text per group, array formulas kept at their anchor), column widths, row heights,
// hidden rows and columns, merged ranges. Cells of a row are gathered and stored in one step.
// Throws SheetError (Damaged, where = "sheet!cell") for values and references the grid or the
// file's own tables cannot hold.
class SheetReader : public XmlHandler {
public:
    // `partBytes`: the part's uncompressed size, which bounds what its size claims may reserve.
    SheetReader(Worksheet& sheet, const SheetContext& context, std::uint64_t partBytes = 0);
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

    // Stores what the last row left pending; call once the part is parsed.
    void finish();

    // A hyperlink as the part gives it: `relId` names its external target in the part's
    // relationships, which the caller resolves.
    struct PendingLink {
        Hyperlink link;
        std::string relId;
    };
    const std::vector<PendingLink>& hyperlinks() const { return m_links; }

private:
    enum class ValueType : std::uint8_t { Number, SharedString, String, InlineString, Boolean, Error, Date };
    enum class FormulaKind : std::uint8_t { None, Normal, Shared, Array, Ignored };
    enum class Capture : std::uint8_t { None, Value, Formula, Inline };
    struct SharedFormula {
        std::uint32_t group;   // Worksheet::addSharedFormula
        bool isError;          // the formula is an error literal: its cells are that error
        ErrorCode error;
    };

    void startRow(const char** attrs);
    void startCell(const char** attrs);
    void startFormula(const char** attrs);
    void endCell();
    void addArrayBlock();
    void readColumns(const char** attrs);
    void readMerge(const char** attrs);
    void readHyperlink(const char** attrs);
    void readSheetFormat(const char** attrs);
    void readDimension(const char** attrs);
    bool valueCell(Cell& cell);
    void flushRow();
    [[noreturn]] void damaged(const std::string& what) const;

    Worksheet& m_sheet;
    const SheetContext& m_ctx;
    SharedTables& m_tables;

    enum class Parent : std::uint8_t { Other, Cols, MergeCells, Hyperlinks };
    Parent m_parent = Parent::Other;  // the sheet-level element we are inside
    bool m_inSheetData = false;
    bool m_inCell = false;
    bool m_inInline = false;
    int m_phonetic = 0;
    int m_cellDepth = 0;  // elements open inside the current <c>
    Capture m_capture = Capture::None;

    // Current row and cell.
    std::int64_t m_row = -1;         // 0-based; -1 before the first row
    std::int64_t m_col = -1;
    std::uint32_t m_xf = 0;
    ValueType m_type = ValueType::Number;
    FormulaKind m_formulaKind = FormulaKind::None;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_formulaIsMaster = false;
    std::uint32_t m_sharedIndex = 0;
    std::string m_value, m_formula, m_inline;
    std::string m_arrayRef;   // <f t="array" ref>: the block the formula fills

    // Cells of the row being read, stored together at its end.
    std::vector<Cell> m_rowCells;
    std::int64_t m_bufferRow = -1;
    bool m_rowSorted = true;

    std::unordered_map<std::uint32_t, SharedFormula> m_shared;
    std::uint64_t m_columnSlots = 0;
    std::uint64_t m_partBytes = 0;
    std::vector<PendingLink> m_links;
    ConditionalFormatReader m_conditionalFormats;
    DataValidationReader m_validations;
};

} // namespace sheet::io::xlsx
