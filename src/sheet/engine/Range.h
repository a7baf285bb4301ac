#pragma once

#include "sheet/model/Grid.h"

#include <string>

namespace sheet {

class Worksheet;

// Excel constants the merges pass.
inline constexpr int xlUp = -4162;
inline constexpr int xlPasteValuesAndNumberFormats = 12;
inline constexpr int xlPasteSpecialOperationAdd = 2;
inline constexpr int xlPasteSpecialOperationNone = -4142;

// A rectangle of one worksheet, as the application hands it out. Cheap to copy; it does not own
// the sheet. Members throw SheetError when they cannot do what they are asked.
class Range {
public:
    Range(Worksheet& sheet, CellRect rect) : m_sheet(&sheet), m_rect(rect) {}

    Worksheet& worksheet() const { return *m_sheet; }
    const CellRect& rect() const { return m_rect; }

    long Row() const { return long(m_rect.firstRow) + 1; }
    long Column() const { return long(m_rect.firstCol) + 1; }
    Range Rows() const;      // the same rectangle seen as rows: Rows().count() = its row count
    Range Columns() const;   // ... as columns: Columns().count() = its column count
    long count() const;      // cells; after Rows()/Columns(): rows or columns
    std::string Address() const;  // absolute A1 text: "$D$120", "$A$1:$F$118"

    Range End(int direction) const;  // xlUp only: Ctrl+Up from the range's first cell
    void Copy() const;               // into the application's copy buffer
    void Select() const;             // activates nothing; sets the sheet's selection
    // Paste of the copy buffer at this range's first cell: 12 = values and number formats;
    // with operation 2 the values are added onto the cells there. Transpose is not offered.
    void PasteSpecial(int pasteType, int operation = xlPasteSpecialOperationNone,
                      bool skipBlanks = false, bool transpose = false) const;
    void Clear() const;              // contents and formats
    void Delete() const;             // whole rows only; rows below move up
    void autofit() const;            // column widths from displayed text

    // Whether the range spans every column of its sheet (whole rows), or every row.
    bool wholeRows() const;
    bool wholeColumns() const;

private:
    friend class Worksheet;
    enum class View : std::uint8_t { Cells, Rows, Columns };
    Range(Worksheet& sheet, CellRect rect, View view) : m_sheet(&sheet), m_rect(rect), m_view(view) {}
    Worksheet* m_sheet;
    CellRect m_rect;
    View m_view = View::Cells;
};

} // namespace sheet
