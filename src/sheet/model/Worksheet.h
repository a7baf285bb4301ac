#pragma once

#include "sheet/model/ArrayFormulas.h"
#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"
#include "sheet/model/RowStore.h"
#include "sheet/model/SheetRules.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

class Application;
class CopyBuffer;
class Range;
class Workbook;
struct SharedTables;

struct ColumnInfo {
    double width = -1.0;          // characters as xlsx stores them; < 0: the sheet's default width
    std::uint32_t style = 0;      // whole-column format when hasStyle
    bool hidden = false;
    bool hasStyle = false;
};

// A link on a block of cells: to an address outside the workbook (`target`) or to a place in it
// (`location`, as "Sheet2!A1"); a link may carry both.
struct Hyperlink {
    CellRect rect;
    std::string target;
    std::string location;
    std::string display;
    std::string tooltip;
};

// A note on one cell, as the spreadsheet application shows it when the pointer rests on the cell.
struct Comment {
    RowIndex row = 0;
    ColIndex col = 0;
    std::string author;
    std::string text;
};

enum class SheetVisibility : std::uint8_t { Visible, Hidden, VeryHidden };

// One worksheet: the cell store and the sheet-level formatting, plus the application members that
// the merges call (1-based rows and columns there, as the spreadsheet application counts them).
// The data part is what readers and writers use; cells are kept dense per row and cheap to append.
//
// Rows deleted one at a time from the bottom up (the empty-row pass) are collected and removed
// together on the next access that needs them gone, so such a pass costs one shift of the store
// and one rewrite of the formulas, not one per row. Every accessor below sees the deleted state.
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

    SheetVisibility visibility = SheetVisibility::Visible;
    double defaultRowHeight = 15.0;   // points
    double defaultColWidth = 8.43;    // characters

    // Rows up to the last one touched; rows past rowCount() are empty. Only rows something was
    // stored in take memory (see RowStore).
    RowIndex rowCount() const;
    // Never null below rowCount(): a row nothing was stored in reads as an empty one.
    const RowData* row(RowIndex r) const;
    RowData& rowForWrite(RowIndex r);   // stores the row if it was not; throws OutsideGrid
    // The rows something was stored in, ascending: walks that need no empty rows take this
    // rather than every row up to rowCount().
    const std::vector<RowStore::Entry>& storedRows() const;
    // Room for `count` rows without changing rowCount(): readers that know a sheet's size.
    void reserveRows(RowIndex count) { m_rows.reserve(count < kXlsxGrid.rows ? count : kXlsxGrid.rows); }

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
    // A formula cell's A1 text. For a member of a shared formula the text is made on demand and
    // stays valid until the next formulaOf call on the same thread.
    const std::string& formulaOf(const Cell& cell) const;
    std::uint32_t addFormula(std::string_view a1);
    // The plain formula table that `Cell::formula` indexes. Shared formulas are first given a text
    // per cell, so callers that index it directly see every formula cell as a plain one.
    const std::vector<std::string>& formulas() const;

    // ---- shared formulas ----
    // A formula the file gives once for a range of cells (xlsx <f t="shared">, BIFF SHRFMLA) stays
    // one text: the group holds the text as it reads at its anchor cell, each member cell holds a
    // small reference, and a member's own text is the group's moved by the member's distance from
    // the anchor (formulaOf). A reader:
    //     const auto group = ws.addSharedFormula("A1*2", anchorRow, anchorCol);
    //     cell.type = CellType::Formula; ws.shareFormula(cell, row, group);   // for every member
    //     ws.setCell(row, cell);                                              // or a row write
    // Changes that rewrite formulas (row deletes, renames, pastes into the sheet, sheet copies)
    // first give every member its own text.
    std::uint32_t addSharedFormula(std::string_view a1, RowIndex anchorRow, ColIndex anchorCol);
    // Makes `cell` (stored at `row`, column cell.col) a member of `group`.
    void shareFormula(Cell& cell, RowIndex row, std::uint32_t group);
    std::size_t sharedFormulaCount() const { return m_sharedGroups.size(); }
    // The group of a member cell (one carrying Cell::kSharedFormula), and a group's text as it
    // reads at its anchor cell.
    std::uint32_t sharedGroupOf(const Cell& member) const { return m_sharedMembers[member.formula].group; }
    struct SharedFormulaGroup {
        const std::string& text;
        RowIndex row;
        ColIndex col;
    };
    SharedFormulaGroup sharedGroup(std::uint32_t group) const
    {
        const SharedGroup& g = m_sharedGroups[group];
        return {g.text, g.row, g.col};
    }

    std::map<ColIndex, ColumnInfo>& columns();
    const std::map<ColIndex, ColumnInfo>& columns() const { return m_columns; }
    std::vector<CellRect>& merges();
    const std::vector<CellRect>& merges() const;
    std::vector<Hyperlink>& hyperlinks();
    const std::vector<Hyperlink>& hyperlinks() const;
    std::vector<Comment>& comments();
    const std::vector<Comment>& comments() const;
    std::vector<ConditionalFormat>& conditionalFormats();
    const std::vector<ConditionalFormat>& conditionalFormats() const;
    std::vector<DataValidation>& dataValidations();
    const std::vector<DataValidation>& dataValidations() const;

    // ---- array formulas (see ArrayFormulas) ----
    const ArrayFormulas& arrays() const;
    // Readers: the block an array formula anchored at its top-left cell fills. Once the sheet is
    // read, checkArrays keeps the blocks the cells back: a block must lie in the grid, be
    // anchored by an array formula, hold no formula of its own and overlap no other block, and
    // all blocks together may not cover much more than the cells the sheet holds. A refused
    // block costs only its own array: its anchor keeps the formula over itself alone, or shows
    // its value where another block claims its cells.
    void addArray(const CellRect& block);
    void checkArrays();
    // The block filled by the array formula anchored at (r, c): that cell alone if none is kept.
    CellRect arrayBlock(RowIndex r, ColIndex c) const;

    // Deletes the given rows (0-based, any order) in one pass; rows below move up, and formulas
    // of the workbook that refer to the moved rows follow them (#REF! for deleted cells).
    void deleteRows(std::vector<RowIndex> rows);
    // Bounding box of content and formats (cells, formatted rows and columns, except runs of
    // formatted rows or columns that reach the grid's end); false if none.
    // Kept between calls and widened as blocks are appended, so asking per block is cheap.
    bool usedRect(CellRect& out) const;

    // ---- range work behind the application members (0-based) ----
    // Ctrl+Up from (r, c): the row it lands on.
    RowIndex endUp(RowIndex r, ColIndex c) const;
    // Cells holding a value or formula (a "" result included) inside `rect`.
    std::uint64_t countNonBlank(const CellRect& rect) const;
    // Removes contents and formats inside `rect`; whole rows or columns also lose their format.
    void clearRect(const CellRect& rect);
    // Queues row r for deletion (see the class comment); applied at once if it cannot wait.
    void deleteRowLater(RowIndex r);
    // Pastes of the copy buffer with (r, c) as the top-left cell. Both refuse, changing nothing,
    // a block that does not fit the grid (OutsideGrid).
    void pasteAll(const CopyBuffer& buffer, RowIndex r, ColIndex c);
    void pasteValues(const CopyBuffer& buffer, RowIndex r, ColIndex c, bool add, bool skipBlanks);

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

    // Whether a copy of the sheet into a workbook of grid `g` loses nothing it shows: every value,
    // formula and merged area lies inside. `reach`, when given, gets the box they span.
    bool fitsGrid(GridLimits g, CellRect* reach = nullptr) const;

    // Whether the sheet holds nothing for UsedRange to report (it then reports A1).
    bool isBlank() const;
    // Throws NotOpen once the workbook was closed.
    void requireOpen() const;

    // Selection (the anchor cell of a paste), 0-based.
    RowIndex selectionRow = 0;
    ColIndex selectionCol = 0;

private:
    friend class Workbook;
    friend class TableRemap;

    // Applies queued row deletions of the workbook before data they affect is read or changed.
    void settle() const;
    void settleRow(RowIndex r) const;
    void applyRowDeletes(std::span<const RowIndex> rows);   // sorted, unique
    void rewriteFormulasAfterDelete(std::span<const RowIndex> rows);
    void forgetUsed() const { m_usedKnown = false; }
    void widenUsed(const CellRect& added) const;
    void computeUsed() const;
    void releaseData();   // the workbook was closed
    // A whole-sheet copy; formulas that reach beyond their sheet become values when `otherBook`.
    void copyContentFrom(const Worksheet& source, bool otherBook);

    Workbook* m_book;
    std::string m_name;
    RowStore m_rows;
    std::map<ColIndex, ColumnInfo> m_columns;
    std::vector<CellRect> m_merges;
    std::vector<Hyperlink> m_hyperlinks;
    std::vector<Comment> m_comments;
    std::vector<ConditionalFormat> m_conditionalFormats;
    std::vector<DataValidation> m_dataValidations;
    ArrayFormulas m_arrays;
    // An array formula whose block is cut (pasted over or copied in part, rows deleted) becomes
    // the values it showed (cutArrayAnchor): never a block with a piece missing.
    void arrayToValues(const CellRect& block);
    void releaseArraysUnder(const CellRect& area);   // before `area` is pasted over or cleared
    void placeArrays(std::span<const CellRect> blocks, RowIndex r0, ColIndex c0);
    void moveArraysAfterDelete(std::span<const RowIndex> rows);   // rows already gone
    void copyArraysFrom(const Worksheet& source);
    std::uint64_t arrayCellsWithoutContent(const CellRect& area) const;
    std::vector<std::string> m_formulas;
    struct SharedGroup {
        std::string text;
        RowIndex row;
        ColIndex col;
    };
    struct SharedMember {
        std::uint32_t group;
        RowIndex row;
    };
    std::vector<SharedGroup> m_sharedGroups;
    std::vector<SharedMember> m_sharedMembers;   // what a member cell's `formula` indexes
    // Gives every member of a shared formula its own text (see formulas()).
    void unshareFormulas() const;

    std::vector<RowIndex> m_pendingDeletes;   // queued rows, each above the one queued before it

    mutable bool m_usedKnown = false;
    mutable bool m_usedAny = false;
    mutable bool m_usedFromCells = false;   // the box came from cells, so new cells only widen it
    mutable CellRect m_used;
};

} // namespace sheet
