#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/io/xls/XlsNotes.h"
#include "sheet/io/xls/XlsStyleReader.h"
#include "sheet/model/Cell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet {
class Worksheet;
struct SharedTables;
}

namespace sheet::io::xls {

// What the worksheets of one workbook share while they are read.
struct XlsBookContext {
    explicit XlsBookContext(SharedTables& t);
    SharedTables& tables;
    XlsStyleReader styles;
    FormulaLinks links;
    std::vector<std::uint32_t> sst;  // string pool id per shared string
    bool date1904 = false;
    std::uint16_t codePage = 1252;
    bool biff5 = false;  // Excel 5/95 (BIFF5/7): no shared strings, 8-bit texts, older tokens

    TokenDialect dialect() const { return {biff5, codePage}; }

    // The formula tokens of user-defined names, turned into text once every link is known.
    struct NameTokens {
        std::string name;
        std::uint16_t sheet = 0;               // 1-based BOUNDSHEET position; 0: the whole workbook
        std::vector<std::uint8_t> tokens;
        std::vector<std::uint8_t> extra;
    };
    std::vector<NameTokens> nameTokens;
};

// Reads one worksheet substream (from its BOF to its EOF) into a worksheet of the model.
class XlsSheetReader {
public:
    XlsSheetReader(XlsBookContext& book, Worksheet& sheet) : m_book(book), m_sheet(sheet) {}

    // `r` is positioned so that next() reads the sheet's BOF. Throws SheetError. The last
    // substream of a stream may end with the stream (a cut-off file): what came before stays.
    void read(BiffRecordReader& r, bool lastInStream = false);

private:
    struct Shared {
        std::uint16_t firstRow, lastRow;
        std::uint8_t firstCol, lastCol;
        bool isArray;
        std::vector<std::uint8_t> tokens, extra;
        // Read once, at the first cell that uses it; each cell only fills in its references.
        std::optional<FormulaTemplate> text;
        bool unreadable = false;
    };
    struct Pending {
        bool active = false;
        RowIndex row = 0;
        ColIndex col = 0;
        std::uint32_t style = 0;
        Cell cached;                 // type: the cached result's type
        bool waitsForString = false;
        bool waitsForShared = false;
        bool isArray = false;
        std::uint16_t anchorRow = 0, anchorCol = 0;
        std::string text;            // empty: keep the cached value only
        CellRect arrayBlock;         // an array formula's anchor: the block its ARRAY record gives
    };

    void cellNumber(RowIndex r, ColIndex c, std::uint16_t xf, double v);
    void cellString(RowIndex r, ColIndex c, std::uint16_t xf, const std::string& text);
    void cellStringId(RowIndex r, ColIndex c, std::uint16_t xf, std::uint32_t id);
    void cellBlank(RowIndex r, ColIndex c, std::uint16_t xf);
    ColIndex column(std::uint32_t c) const;

    void formula(BiffRecordReader& r);
    void sharedFormula(BiffRecordReader& r, bool isArray);
    void formulaString(BiffRecordReader& r);
    void resolveShared(Shared& s);
    std::string sharedText(Shared& s, RowIndex row, ColIndex col);
    void flush();

    void row(BiffRecordReader& r);
    void colInfo(BiffRecordReader& r);
    void mergedCells(BiffRecordReader& r);
    std::string label(BiffRecordReader& r);
    void hyperlink(BiffRecordReader& r);
    void hyperlinkTooltip(BiffRecordReader& r);
    void finishSheet();

    XlsBookContext& m_book;
    Worksheet& m_sheet;
    std::unordered_map<std::uint32_t, Shared> m_shared;  // by anchor row * 256 + column
    Pending m_pending;
    XlsNoteReader m_notes;
};

} // namespace sheet::io::xls
