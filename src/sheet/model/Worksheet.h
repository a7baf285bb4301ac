#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

class Application;
class Range;
class Workbook;
struct SharedTables;

struct RowData {
    std::vector<Cell> cells;      // sorted by column, at most one per column
    double height = -1.0;         // points; < 0: the sheet's default height
    std::uint32_t style = 0;      // whole-row format when hasStyle
    bool hidden = false;
    bool hasStyle = false;
};

struct ColumnInfo {
    double width = -1.0;          // characters as xlsx stores them; < 0: the sheet's default width
    std::uint32_t style = 0;      // whole-column format when hasStyle
    bool hidden = false;
    bool hasStyle = false;
};

enum class SheetVisibility : std::uint8_t { Visible, Hidden, VeryHidden };

// One worksheet: the cell store and the sheet-level formatting, plus the application members that
// the merges call (1-based rows and columns there, as the spreadsheet application counts them).
// The data part is what readers and writers use; cells are kept dense per row and cheap to append.
class Worksheet {
public:
    Worksheet(Workbook& book, std::string name);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    // ---- data (0-based) ----
    Workbook& workbook() const { return *m_book; }
    SharedTables& tables() const;
    GridLimits grid() const;

    const std::string& name() const { return m_name; }
    void setNameUnchecked(std::string name) { m_name = std::move(name); }  // readers only

    SheetVisibility visibility = SheetVisibility::Visible;
    double defaultRowHeight = 15.0;   // points
    double defaultColWidth = 8.43;    // characters

    // Rows up to the last one touched; rows past rowCount() are empty.
    RowIndex rowCount() const { return RowIndex(m_rows.size()); }
    const RowData* row(RowIndex r) const { return r < m_rows.size() ? &m_rows[r] : nullptr; }
    RowData& rowForWrite(RowIndex r);   // grows the row table as needed; throws OutsideGrid

    const Cell* cell(RowIndex r, ColIndex c) const;
    // Stores a cell, replacing one at the same place. Appending in column order is O(1).
    void setCell(RowIndex r, const Cell& cell);
    void eraseCell(RowIndex r, ColIndex c);

    // Convenience setters used by readers, tests and fixtures.
    void setNumber(RowIndex r, ColIndex c, double value, std::uint32_t style = 0);
    void setString(RowIndex r, ColIndex c, std::string_view text, std::uint32_t style = 0);
    void setBoolean(RowIndex r, ColIndex c, bool value, std::uint32_t style = 0);
    void setError(RowIndex r, ColIndex c, ErrorCode e, std::uint32_t style = 0);
    // `a1` is the formula text without "="; `cached` gives the last result (type Blank if none).
    void setFormula(RowIndex r, ColIndex c, std::string_view a1, const Cell& cached, std::uint32_t style = 0);

    // Text of cell's string value (String cells and formulas with a cached string).
    const std::string& stringOf(const Cell& cell) const;
    const std::string& formulaOf(const Cell& cell) const { return m_formulas[cell.formula]; }
    std::uint32_t addFormula(std::string_view a1);
    const std::vector<std::string>& formulas() const { return m_formulas; }

    std::map<ColIndex, ColumnInfo>& columns() { return m_columns; }
    const std::map<ColIndex, ColumnInfo>& columns() const { return m_columns; }
    std::vector<CellRect>& merges() { return m_merges; }
    const std::vector<CellRect>& merges() const { return m_merges; }

    // Removes every cell, format, merge, width and height.
    void clearAll();
    // Deletes the given rows (0-based, any order) in one pass; rows below move up.
    void deleteRows(std::vector<RowIndex> rows);
    // Bounding box of content and formats (cells, formatted rows and columns); nullopt if none.
    bool usedRect(CellRect& out) const;
    // Bounding box of values and formulas only.
    bool dataRect(CellRect& out) const;

    // ---- application members (1-based); throw SheetError ----
    std::string Name() const { return m_name; }
    void setName(const std::string& name);    // naming rules; InvalidName / DuplicateName
    void Activate();
    sheet::Range UsedRange();
    sheet::Range Range(std::string_view address);   // worksheet.Range("A1:$F$118")
    sheet::Range cells(long row, long col);         // worksheet.cells(r, c)
    sheet::Range cells();                           // every cell of the sheet
    sheet::Range Rows(long row);
    sheet::Range Columns(std::string_view letters); // "A:Z"
    void Paste();                             // paste everything at the selection
    void PasteSpecial(int pasteType);         // worksheet-level form: does nothing
    void Copy(Worksheet& after);              // copy becomes the sheet after `after` (any workbook)

    // Selection (the anchor cell of a paste), 0-based.
    RowIndex selectionRow = 0;
    ColIndex selectionCol = 0;

private:
    Workbook* m_book;
    std::string m_name;
    std::vector<RowData> m_rows;
    std::map<ColIndex, ColumnInfo> m_columns;
    std::vector<CellRect> m_merges;
    std::vector<std::string> m_formulas;
};

} // namespace sheet
