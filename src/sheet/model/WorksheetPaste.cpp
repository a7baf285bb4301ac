// The paste side of Worksheet: placing a copied block, whole or as values.
#include "sheet/model/Worksheet.h"

#include "sheet/engine/CopyBuffer.h"
#include "sheet/engine/PasteAdd.h"
#include "sheet/formula/FormulaScope.h"
#include "sheet/formula/FormulaShift.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace sheet {

namespace {

// Sentinel in the index tables below: a buffer formula or shared group mapped to this gets no
// formula in the sheet, so its cells are pasted as the value they showed.
constexpr std::uint32_t kAsValue = std::numeric_limits<std::uint32_t>::max();

// Every check runs before anything in the sheet changes. The buffer's tables must be this sheet's
// own, since the string, style and formula indices in its cells only mean something there. The fit
// test adds in 64 bits so a start near the grid's end cannot wrap. For example, 3 rows pasted at r
// = 98 on a grid of 100 rows give lastRow 100, which is not below 100, so OutsideGrid is thrown.
void checkPaste(const Worksheet& ws, const CopyBuffer& buffer, RowIndex r, ColIndex c)
{
    ws.requireOpen();
    if (buffer.empty())
        throw SheetError(ErrorKind::InvalidArgument, "There is nothing to paste: nothing has been copied.", ws.name());
    if (buffer.tables() != &ws.tables())
        throw SheetError(ErrorKind::InvalidArgument,
                         "The copied cells belong to another spreadsheet application and cannot be pasted here.", ws.name());
    const GridLimits g = ws.grid();
    const CellRect& src = buffer.sourceRect();
    const std::uint64_t lastRow = std::uint64_t(r) + src.rowCount() - 1;
    const std::uint64_t lastCol = std::uint64_t(c) + src.colCount() - 1;
    if (lastRow >= g.rows || lastCol >= g.cols)
        throw SheetError(ErrorKind::OutsideGrid,
                         "The copied block of " + std::to_string(src.rowCount()) + " rows and " + std::to_string(src.colCount())
                             + " columns does not fit at " + cellAddressText(r, c) + ": the sheet ends at row "
                             + std::to_string(g.rows) + ", column " + columnLetters(g.cols - 1) + ".",
                         ws.name());
}

// A formula cell as the value it showed; other cells as they are.
Cell valueOf(Cell c)
{
    return formulaAsValue(c);
}

// A formula nobody could compute has no value to paste: it stays a formula, left for the
// spreadsheet application to recalculate, rather than turning into a blank.
bool keepsFormula(const Cell& c)
{
    // A cached type of Blank or Formula means no computed result was stored for the cell.
    return c.type == CellType::Formula && (c.cachedType == CellType::Blank || c.cachedType == CellType::Formula);
}

// Per formula of the buffer: whether a cell holding it has no result.
std::vector<bool> formulasWithoutResult(const CopyBuffer& buffer)
{
    // Indexed like buffer.formulas(). Shared-formula cells are skipped because their formula field
    // indexes buffer.sharedFormulas() instead, and the bound check keeps any other index from
    // writing past the end.
    std::vector<bool> without(buffer.formulas().size(), false);
    for (std::uint32_t i = 0; i < buffer.storedRows(); ++i)
        for (const Cell& c : buffer.rowCells(i))
            if (keepsFormula(c) && !(c.flags & Cell::kSharedFormula) && c.formula < without.size())
                without[c.formula] = true;
    return without;
}

// Turns a cell into the operand addOnto compares. isFormula records that the cell held a formula
// while type and the value fields carry its value type; string cells are copied out as their text
// from the pool.
AddOperand operand(const Cell& c, const StringPool& strings)
{
    AddOperand o;
    o.isFormula = c.type == CellType::Formula;
    o.type = c.valueType();
    switch (o.type) {
    case CellType::Number: o.number = c.v.number; break;
    case CellType::String: o.text = strings.text(c.v.string); break;
    case CellType::Boolean: o.boolean = c.v.boolean; break;
    case CellType::Error: o.error = c.error; break;
    default: break;
    }
    return o;
}

// A style with another number format, interned once per pair.
class NumFmtRestyler {
public:
    explicit NumFmtRestyler(StyleTable& styles) : m_styles(styles) {}

    std::uint32_t numFmtOf(std::uint32_t style) const { return m_styles.style(style).numFmt; }

    // Returns the index of a style equal to `style` but with `numFmt`. The pair is packed as style
    // in the high 32 bits and numFmt in the low 32, so style 7 with format 3 keys as
    // 0x0000000700000003. The last key and result are kept apart from the map, so runs of cells
    // with the same pair skip the hash lookup, and each new pair is interned into the StyleTable
    // only once.
    std::uint32_t apply(std::uint32_t style, std::uint32_t numFmt)
    {
        if (m_styles.style(style).numFmt == numFmt)
            return style;
        const std::uint64_t key = (std::uint64_t(style) << 32) | numFmt;
        if (key == m_lastKey)
            return m_lastValue;
        auto [it, inserted] = m_memo.try_emplace(key, 0);
        if (inserted) {
            Style s = m_styles.style(style);
            s.numFmt = numFmt;
            it->second = m_styles.intern(s);
        }
        m_lastKey = key;
        m_lastValue = it->second;
        return it->second;
    }

private:
    StyleTable& m_styles;
    std::unordered_map<std::uint64_t, std::uint32_t> m_memo;
    std::uint64_t m_lastKey = std::numeric_limits<std::uint64_t>::max();
    std::uint32_t m_lastValue = 0;
};

} // namespace

// Work is done in a fixed order: validate, translate every formula into this sheet's tables, clear
// everything the block covers, insert the buffer's cells, then add its merges, links, notes, rules
// and arrays. Finally the used range is updated. Formulas are added before the old cells go, so a
// later failure in translation leaves the sheet's cells untouched.
void Worksheet::pasteAll(const CopyBuffer& buffer, RowIndex r0, ColIndex c0)
{
    checkPaste(*this, buffer, r0, c0);
    settle();
    const CellRect& src = buffer.sourceRect();
    const CellRect dst{r0, c0, r0 + src.rowCount() - 1, c0 + src.colCount() - 1};
    // True when the block was copied from another workbook; references that reach off the copied
    // sheet would then point into the wrong book.
    const bool otherBook = buffer.sourceWorkbook() != m_book->id();
    // Signed offsets from the copied block to the paste point. Copying from row 10 to row 4 gives
    // dRow = -6; plain unsigned arithmetic would wrap.
    const long dRow = long(r0) - long(src.firstRow);
    const long dCol = long(c0) - long(src.firstCol);

    // Each formula is decided once: moved with the block, or (pasted into another workbook while
    // it reaches beyond its sheet) replaced by the value it showed.
    std::vector<std::uint32_t> formulaIndex(buffer.formulas().size(), kAsValue);
    reserveMore(m_formulas, buffer.formulas().size());
    const std::vector<bool> withoutResult = otherBook ? formulasWithoutResult(buffer) : std::vector<bool>{};
    for (std::size_t i = 0; i < buffer.formulas().size(); ++i) {
        const std::string& text = buffer.formulas()[i];
        // A formula that leaves its sheet, pasted into another workbook, stays kAsValue and
        // becomes its shown value. If it has no result to show, it is shifted and kept instead.
        if (otherBook && !formula::formulaScope(text).staysOnItsSheet() && !withoutResult[i])
            continue;
        formulaIndex[i] = addFormula(formula::shiftFormula(text, dRow, dCol, grid()));
    }

    // A shared formula stays shared: its text moves once and its cells refer to it. Where the
    // move would push a reference off the grid for some of its cells, each cell gets its text.
    constexpr std::uint32_t kOwnText = kAsValue - 1;
    std::vector<std::uint32_t> groupIndex(buffer.sharedFormulas().size(), kAsValue);
    for (std::size_t k = 0; k < groupIndex.size(); ++k) {
        const auto& shared = buffer.sharedFormulas()[k];
        if (otherBook && !formula::formulaScope(shared.text).staysOnItsSheet())
            continue;
        const CellRect& box = shared.box;
        // The group's cells see shifts from the box's top-left to its bottom-right. A box spanning
        // rows 2..5 moved by dRow 3 is tested for row shifts 3 through 6, and any shift that would
        // push a reference off the grid sends the whole group to kOwnText.
        if (!formula::shiftsCleanly(shared.text, dRow, dRow + long(box.lastRow - box.firstRow), dCol,
                                    dCol + long(box.lastCol - box.firstCol), grid())) {
            groupIndex[k] = kOwnText;
            continue;
        }
        // Box coordinates are relative to the copied block, so the group is anchored at its
        // top-left cell in the destination.
        groupIndex[k] = addSharedFormula(formula::shiftFormula(shared.text, dRow, dCol, grid()), r0 + box.firstRow,
                                         c0 + box.firstCol);
    }

    releaseArraysUnder(dst);
    bool replacedSomething = false;
    auto& stored = m_rows.entries();
    // Stored rows are walked from the block's first row. Each row's cells are sorted by column,
    // which the two binary searches rely on, and every cell in columns firstCol..lastCol is
    // erased.
    for (auto row = m_rows.firstFrom(dst.firstRow); row != stored.end() && row->row <= dst.lastRow; ++row) {
        auto& cells = row->data.cells;
        auto first = std::lower_bound(cells.begin(), cells.end(), dst.firstCol,
                                      [](const Cell& a, ColIndex col) { return a.col < col; });
        auto last = std::upper_bound(first, cells.end(), dst.lastCol,
                                     [](ColIndex col, const Cell& a) { return col < a.col; });
        if (first != last) {
            cells.erase(first, last);
            replacedSomething = true;
        }
    }
    const auto before = m_merges.size();
    // A merge that overlaps the block even partly is dropped, whereas a link is only dropped when
    // it lies wholly inside the block.
    std::erase_if(m_merges, [&](const CellRect& m) {
        return m.firstRow <= dst.lastRow && m.lastRow >= dst.firstRow && m.firstCol <= dst.lastCol
            && m.lastCol >= dst.firstCol;
    });
    // Records whether existing content was removed, which decides at the end between recomputing
    // and widening the used range.
    replacedSomething = replacedSomething || before != m_merges.size();
    // Links on the pasted-over block give way to the block's own.
    std::erase_if(m_hyperlinks, [&](const Hyperlink& h) {
        const CellRect& m = h.rect;
        return m.firstRow >= dst.firstRow && m.lastRow <= dst.lastRow && m.firstCol >= dst.firstCol
            && m.lastCol <= dst.lastCol;
    });
    // So do its notes: a pasted block brings its own or none.
    std::erase_if(m_comments, [&](const Comment& n) { return dst.contains(n.row, n.col); });

    // Conditional formats and validations on the block pasted over give way to the block's own.
    removeRulesFrom(m_conditionalFormats, dst, grid());
    removeRulesFrom(m_dataValidations, dst, grid());

    // Makes rows r0 .. r0 + storedRows - 1 addressable before cells are written into them.
    if (buffer.storedRows() > 0 && m_rows.size() < std::size_t(r0) + buffer.storedRows())
        m_rows.resize(std::size_t(r0) + buffer.storedRows());
    m_rows.reserveMore(buffer.storedRows());
    bool anyPlaced = false;
    CellRect placed;
    std::vector<Cell> incoming;
    for (std::uint32_t i = 0; i < buffer.storedRows(); ++i) {
        const auto cells = buffer.rowCells(i);
        if (cells.empty())
            continue;
        incoming.clear();
        for (Cell c : cells) {
            // Buffer columns are relative to the block; adding c0 places them in the sheet.
            c.col += c0;
            if (c.type == CellType::Formula && (c.flags & Cell::kSharedFormula)) {
                // For a shared cell, c.formula indexes the shared groups. kAsValue means the group
                // was skipped for another workbook: the cell becomes its value, or keeps its own
                // text when it has no result. kOwnText also gets its own shifted text, and
                // anything else joins the group added above.
                const std::uint32_t group = groupIndex[c.formula];
                if (group == kAsValue && !keepsFormula(c)) {
                    c = valueOf(c);
                } else if (group == kAsValue || group == kOwnText) {
                    c.formula = addFormula(formula::shiftFormula(buffer.formulaText(c, i), dRow, dCol, grid()));
                    c.flags &= std::uint8_t(~Cell::kSharedFormula);
                } else {
                    shareFormula(c, r0 + i, group);
                }
            } else if (c.type == CellType::Formula) {
                const std::uint32_t index = formulaIndex[c.formula];
                if (index == kAsValue) {
                    c = valueOf(c);
                } else {
                    c.formula = index;
                    c.flags &= std::uint8_t(~Cell::kSharedFormula);  // the buffer holds its own text
                }
            }
            // An empty, unstyled cell would be indistinguishable from no cell, so it is not
            // stored.
            if (!c.hasContent() && c.style == 0)
                continue;
            incoming.push_back(c);
            // Grows `placed` to cover every stored cell; anyPlaced tells whether `placed` holds
            // anything yet.
            includeCell(placed, anyPlaced, r0 + i, c.col);
        }
        if (incoming.empty())
            continue;
        auto& row = m_rows[r0 + i].cells;
        // The block's columns were emptied above and buffer rows are in column order, so inserting
        // the whole run at the first column at or past c0 keeps the row sorted.
        auto at = std::lower_bound(row.begin(), row.end(), c0, [](const Cell& a, ColIndex col) { return a.col < col; });
        row.insert(at, incoming.begin(), incoming.end());
    }
    // Merges, links and notes in the buffer are relative to the block and are moved by the paste
    // point.
    for (const CellRect& m : buffer.merges())
        m_merges.push_back({m.firstRow + r0, m.firstCol + c0, m.lastRow + r0, m.lastCol + c0});
    for (Hyperlink h : buffer.hyperlinks()) {
        h.rect = {h.rect.firstRow + r0, h.rect.firstCol + c0, h.rect.lastRow + r0, h.rect.lastCol + c0};
        m_hyperlinks.push_back(std::move(h));
    }
    for (Comment n : buffer.comments()) {
        n.row += r0;
        n.col += c0;
        m_comments.push_back(std::move(n));
    }
    // dRow and dCol move the rules' formulas; otherBook lets them treat references off the sheet
    // as above.
    placeRules(m_conditionalFormats, buffer.conditionalFormats(), r0, c0, dRow, dCol, grid(), otherBook);
    placeRules(m_dataValidations, buffer.dataValidations(), r0, c0, dRow, dCol, grid(), otherBook);
    placeArrays(buffer.arrays(), r0, c0);

    // Removing content may shrink the used range, so it is forgotten and recomputed. Placing alone
    // can only grow it.
    if (replacedSomething)
        forgetUsed();
    else if (anyPlaced)
        widenUsed(placed);
}

// Pastes shown values rather than formulas, keeping each destination cell's style but taking the
// source cell's number format. With `add`, each source value is combined with the destination
// value through addOnto. With skipBlanks, blank source cells leave the destination as it is. A
// formula without a result is still pasted as a shifted formula, marked for recalculation.
void Worksheet::pasteValues(const CopyBuffer& buffer, RowIndex r0, ColIndex c0, bool add, bool skipBlanks)
{
    checkPaste(*this, buffer, r0, c0);
    settle();
    const CellRect& src = buffer.sourceRect();
    const CellRect dst{r0, c0, r0 + src.rowCount() - 1, c0 + src.colCount() - 1};
    StringPool& strings = tables().strings;
    NumFmtRestyler restyle(tables().styles);

    bool changedExisting = false;
    bool anyPlaced = false;
    CellRect placed;
    std::vector<Cell> merged;

    // Rows beyond both the destination's store and the buffer's rows hold nothing to change.
    const std::size_t rowsToVisit = std::min<std::size_t>(
        dst.rowCount(), std::max<std::size_t>(buffer.storedRows(), m_rows.size() > r0 ? m_rows.size() - r0 : 0));
    for (std::size_t i = 0; i < rowsToVisit; ++i) {
        const RowIndex r = RowIndex(r0 + i);
        const std::span<const Cell> from = i < buffer.storedRows() ? buffer.rowCells(std::uint32_t(i)) : std::span<const Cell>{};
        // An empty source row only matters when blanks overwrite and the sheet has that row to
        // blank.
        if (from.empty() && (skipBlanks || !m_rows.find(r)))
            continue;  // a blank source changes nothing then (or there is nothing to change)
        auto& cells = m_rows[r].cells;
        auto first = std::lower_bound(cells.begin(), cells.end(), dst.firstCol,
                                      [](const Cell& a, ColIndex col) { return a.col < col; });
        auto last = std::upper_bound(first, cells.end(), dst.lastCol,
                                     [](ColIndex col, const Cell& a) { return col < a.col; });
        if (first != last)
            changedExisting = true;

        merged.clear();
        auto s = from.begin();
        auto d = first;
        // Merges two column-sorted runs: source cells, shifted by c0, and existing cells in the
        // block's columns. The smaller column is taken each step, and equal columns advance both.
        // Source columns 2, 4 against destination columns 3, 4 visit 2 as source only, 3 as
        // destination only and 4 as both.
        while (s != from.end() || d != last) {
            const ColIndex sc = s != from.end() ? s->col + c0 : std::numeric_limits<ColIndex>::max();
            const ColIndex dc = d != last ? d->col : std::numeric_limits<ColIndex>::max();
            const Cell* sCell = sc <= dc ? &*s : nullptr;
            const Cell* dCell = dc <= sc ? &*d : nullptr;
            const ColIndex col = std::min(sc, dc);
            if (sCell)
                ++s;
            if (dCell)
                ++d;

            const Cell value = sCell ? valueOf(*sCell) : Cell{};
            const bool sourceBlank = !value.hasContent();
            Cell out;
            bool keep = true;
            if (!add) {
                if (sourceBlank && skipBlanks) {
                    out = *dCell;  // only a destination cell can stand here
                } else if (sCell && keepsFormula(*sCell)) {
                    out = *sCell;
                    out.flags = std::uint8_t((out.flags & ~Cell::kArrayFormula) | Cell::kRecalculate);
                    out.flags &= std::uint8_t(~Cell::kSharedFormula);
                    out.formula = addFormula(formula::shiftFormula(buffer.formulaText(*sCell, std::uint32_t(i)),
                                                                   long(r0) - long(src.firstRow),
                                                                   long(c0) - long(src.firstCol), grid()));
                    // The destination's style with the source's number format; without a
                    // destination cell, the base style 0 is used.
                    out.style = restyle.apply(dCell ? dCell->style : 0, restyle.numFmtOf(sCell->style));
                } else {
                    // Where only a destination cell stands, value is blank, so the cell loses its
                    // content and keeps its style with number format 0.
                    out = value;
                    out.style = restyle.apply(dCell ? dCell->style : 0, sCell ? restyle.numFmtOf(sCell->style) : 0);
                    keep = out.hasContent() || out.style != 0;
                }
            } else {
                const Cell dest = dCell ? *dCell : Cell{};
                // Which of the four outcomes applies, keeping the destination, taking the source,
                // a new number or an error, is decided by addOnto from both operands.
                const AddResult res = addOnto(operand(value, strings), operand(dest, strings));
                // A blank source leaves the destination's style wholly as it was.
                const std::uint32_t style = sourceBlank
                    ? dest.style
                    : restyle.apply(dest.style, restyle.numFmtOf(sCell->style));
                switch (res.kind) {
                case AddResult::Kind::Keep:
                    out = dest;
                    break;
                case AddResult::Kind::TakeSource:
                    out = value;
                    break;
                case AddResult::Kind::Number:
                    out = Cell{};
                    out.type = CellType::Number;
                    out.v.number = res.number;
                    break;
                case AddResult::Kind::Error:
                    out = Cell{};
                    out.type = CellType::Error;
                    out.error = res.error;
                    break;
                }
                out.style = style;
                keep = out.hasContent() || out.style != 0;
            }
            if (!keep)
                continue;
            out.col = col;
            merged.push_back(out);
            includeCell(placed, anyPlaced, r, col);
        }
        // The block's old slice is swapped for the merged run in one step; merged is in column
        // order, so the row stays sorted.
        const auto at = cells.erase(first, last);
        cells.insert(at, merged.begin(), merged.end());
    }

    if (changedExisting)
        forgetUsed();
    else if (anyPlaced)
        widenUsed(placed);
}

} // namespace sheet
