/*
 * Rewrites A1 formula text token by token. References are parsed, changed and written back, and
 * every other token, string literals included, is copied unchanged. Shifting, row deletion and
 * sheet renaming each make their own pass over the tokens. When a reference's coordinates and "$"
 * flags come out unchanged, its original spelling is copied rather than rebuilt through
 * referenceText. shiftsCleanly reuses shiftFormula and compares #REF! counts before and after
 * shifting to the four corner offsets.
 */
#include "sheet/formula/FormulaShift.h"

#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaReference.h"
#include "sheet/model/SheetName.h"

#include <algorithm>

namespace sheet::formula {

namespace {

// Moves only the relative parts, and only on the axes the shape uses. Whole-column references keep
// their rows and whole-row references keep their columns.
void shiftEnd(RefEnd& e, long dRow, long dCol, bool rows, bool cols)
{
    if (rows && !e.absRow)
        e.row += dRow;
    if (cols && !e.absCol)
        e.col += dCol;
}

// The prefix is not compared. Every caller compares a reference with a changed copy of itself, and
// the copy keeps the prefix.
bool sameCoordinates(const Reference& a, const Reference& b)
{
    const auto same = [](const RefEnd& x, const RefEnd& y) {
        return x.row == y.row && x.col == y.col && x.absRow == y.absRow && x.absCol == y.absCol;
    };
    return a.shape == b.shape && same(a.first, b.first) && same(a.last, b.last);
}

// Keeps the prefix as written, so Sheet2!A1 pushed off the grid becomes Sheet2!#REF!.
std::string invalidText(const Reference& ref) { return std::string(ref.prefix) + "#REF!"; }

// Rows numbered before a deletion, mapped to their numbers after it.
class RowMap {
public:
    // Holds only a view of the caller's deleted-row list. The list must stay alive while the map
    // is used, and it must be sorted for the binary searches below.
    explicit RowMap(std::span<const RowIndex> deleted) : m_deleted(deleted) {}

    bool deleted(long r) const { return std::binary_search(m_deleted.begin(), m_deleted.end(), RowIndex(r)); }
    // Subtracts the count of deleted rows strictly before r. With rows 2 and 5 deleted, row 7
    // becomes 7 - 2 = 5 and row 3 becomes 3 - 1 = 2.
    long after(long r) const
    {
        return r - long(std::lower_bound(m_deleted.begin(), m_deleted.end(), RowIndex(r)) - m_deleted.begin());
    }
    // The first kept row at or below r, the last kept row at or above r; -1 when none.
    long keptFrom(long r, long limit) const
    {
        // Steps one row at a time, so the cost grows with the length of the run of deleted rows.
        while (r <= limit && deleted(r))
            ++r;
        return r <= limit ? r : -1;
    }
    // Here limit is the lower bound: the walk goes upward from r and stops below limit.
    long keptUpTo(long r, long limit) const
    {
        while (r >= limit && deleted(r))
            --r;
        return r >= limit ? r : -1;
    }

private:
    std::span<const RowIndex> m_deleted;
};

} // namespace

std::string shiftFormula(std::string_view a1, long dRow, long dCol, GridLimits grid)
{
    std::string out;
    // The slack allows for shifted coordinates that gain digits, as A9 becomes A10.
    out.reserve(a1.size() + 8);
    for (const Token& t : tokenize(a1)) {
        if (t.kind != TokenKind::Reference) {
            out += t.text;
            continue;
        }
        auto ref = parseReference(t.text);
        // Unparsable tokens, references into other workbooks and references that are already #REF!
        // pass through unchanged.
        if (!ref || ref->external() || ref->shape == RefShape::Invalid) {
            out += t.text;
            continue;
        }
        Reference moved = *ref;
        // Whole-row references (1:3) move only by dRow, and whole-column references (A:C) only by
        // dCol.
        const bool rows = moved.shape != RefShape::Columns;
        const bool cols = moved.shape != RefShape::Rows;
        shiftEnd(moved.first, dRow, dCol, rows, cols);
        shiftEnd(moved.last, dRow, dCol, rows, cols);
        // The check runs on the shifted ends before normalising. If either end leaves the grid,
        // the whole reference becomes #REF!, even when the other end stays inside.
        if (!insideGrid(moved, grid)) {
            out += invalidText(moved);
            continue;
        }
        // Normalising runs after the bounds check. For example, A1:A$5 moved down 10 rows gives
        // A11:A$5, which normalise turns into A$5:A11.
        normalise(moved);
        out += sameCoordinates(moved, *ref) ? std::string(t.text) : referenceText(moved);
    }
    return out;
}

std::string deleteRowsInFormula(std::string_view a1, std::span<const RowIndex> deletedRows,
                                std::string_view sheetName, bool formulaOnThatSheet)
{
    const RowMap map(deletedRows);
    std::string out;
    out.reserve(a1.size());
    for (const Token& t : tokenize(a1)) {
        if (t.kind != TokenKind::Reference) {
            out += t.text;
            continue;
        }
        auto ref = parseReference(t.text);
        // Only references into the sheet that lost rows are changed. Unqualified references count
        // when the formula lives on that sheet, and qualified ones count when sameSheetName
        // matches the prefix. Whole-column, 3-D, external and #REF! references are copied
        // unchanged.
        const bool applies = ref && !ref->external() && !ref->threeD() && ref->shape != RefShape::Invalid
            && ref->shape != RefShape::Columns
            && (ref->prefix.empty() ? formulaOnThatSheet : sameSheetName(ref->sheetName(), sheetName));
        if (!applies) {
            out += t.text;
            continue;
        }
        Reference moved = *ref;
        if (moved.shape == RefShape::Cell) {
            // A single cell on a deleted row becomes #REF!. Unlike a shift, deletion also moves
            // absolute rows: $A$7 moves up like A7.
            if (map.deleted(moved.first.row)) {
                out += invalidText(moved);
                continue;
            }
            moved.first.row = moved.last.row = map.after(moved.first.row);
        } else {
            // Normalising first puts first.row at the top and last.row at the bottom, as keptFrom
            // and keptUpTo expect.
            normalise(moved);
            // Shrinks the range to its first and last surviving rows. A3:A8 (rows 2..7) with rows
            // 2 and 3 deleted keeps rows 4..7, which after() maps to 2..5, giving A3:A6. Both
            // bounds are -1 only when every row of the range was deleted.
            const long top = map.keptFrom(moved.first.row, moved.last.row);
            const long bottom = map.keptUpTo(moved.last.row, moved.first.row);
            if (top < 0 || bottom < 0) {
                out += invalidText(moved);
                continue;
            }
            moved.first.row = map.after(top);
            moved.last.row = map.after(bottom);
        }
        out += sameCoordinates(moved, *ref) ? std::string(t.text) : referenceText(moved);
    }
    return out;
}

std::string renameSheetInFormula(std::string_view a1, std::string_view oldName, std::string_view newName)
{
    // The new prefix is built once, quoted where the name needs it, and reused for every match.
    const std::string prefix = sheetPrefixText(newName);
    std::string out;
    out.reserve(a1.size() + 8);
    for (const Token& t : tokenize(a1)) {
        std::string_view body;
        // A default Reference has an empty prefix. Tokens that are neither a parsable reference
        // nor a sheet-level name therefore reach the copy branch below.
        Reference ref;
        if (t.kind == TokenKind::Reference) {
            const auto parsed = parseReference(t.text);
            if (parsed)
                ref = *parsed;
            body = t.text.substr(ref.prefix.size());
        } else if (t.kind == TokenKind::Name) {
            // A sheet-level name, "Data!Rate" or "'My Data'!Rate".
            std::size_t bang = std::string_view::npos;
            // A quoted sheet name ends at the first "'!". Doubled quotes inside the name are
            // followed by another character, not '!', so they are passed over. In "'My Data'!Rate"
            // the closing quote is at 8 and the '!' at 9.
            if (!t.text.empty() && t.text[0] == '\'') {
                const auto close = t.text.find("'!");
                bang = close == std::string_view::npos ? close : close + 1;
            } else {
                const auto b = t.text.find('!');
                const auto bracket = t.text.find('[');
                // When a '[' comes before the '!', the name belongs to another workbook and is
                // left alone.
                bang = (bracket != std::string_view::npos && bracket < b) ? std::string_view::npos : b;
            }
            if (bang != std::string_view::npos) {
                ref.prefix = t.text.substr(0, bang + 1);
                body = t.text.substr(bang + 1);
            }
        }
        if (ref.prefix.empty() || ref.external() || ref.threeD() || !sameSheetName(ref.sheetName(), oldName)) {
            out += t.text;
            continue;
        }
        // Only the prefix changes. The body after the '!' is copied exactly as written.
        out += prefix;
        out += body;
    }
    return out;
}

namespace {
// Counts non-overlapping "#REF!" occurrences anywhere in the text, including inside string
// literals. Those inside literals stay the same across shifts because shiftFormula copies
// non-reference tokens verbatim.
std::size_t refErrors(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("#REF!"); at != std::string_view::npos; at = text.find("#REF!", at + 5))
        ++n;
    return n;
}
} // namespace

bool shiftsCleanly(std::string_view a1, long rowFrom, long rowTo, long colFrom, long colTo, GridLimits grid)
{
    // A reference moves linearly with the shift, so the corners bound every move in between.
    const std::size_t before = refErrors(a1);
    // Tries the four corner offsets: (rowFrom, colFrom), (rowFrom, colTo), (rowTo, colFrom) and
    // (rowTo, colTo).
    for (const long dRow : {rowFrom, rowTo})
        for (const long dCol : {colFrom, colTo})
            if (refErrors(shiftFormula(a1, dRow, dCol, grid)) != before)
                return false;
    return true;
}

} // namespace sheet::formula
