/*
 * Carries conditional formats and data validations along with cell operations: cutting the rules
 * of a copied block, placing them at the paste target, clearing an area, deleting rows, and
 * copying a whole sheet. Every formula of a rule is counted from the anchor of its ranges. So
 * whenever ranges change, setRanges or deleteRowsInRuleFormula shift the formulas, keeping what
 * each cell evaluates unchanged. Pasted rules are merged into a recent equivalent rule where
 * possible, so repeated pastes do not pile up copies. For another workbook, rules reaching beyond
 * their sheet are dropped; a list survives only through listValues, so offerListValues must run on
 * the source copies before they are placed or copied.
 */
#include "sheet/model/SheetRules.h"

#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaReference.h"
#include "sheet/formula/FormulaScope.h"
#include "sheet/formula/FormulaShift.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <optional>
#include <type_traits>

namespace sheet {

namespace {

// Incoming rules are compared with this many of the latest ones for a merge: enough for the
// formats of one source block, and the cost of a paste stays bounded.
constexpr std::size_t kMergeLookBack = 16;

// The formula texts of a rule, a format or a validation, const or not.
template <class R, class Fn>
    requires std::same_as<std::remove_const_t<R>, ConditionalRule>
void forEachFormula(R& rule, Fn fn)
{
    // Only thresholds of type "formula" hold formula text; the values of the other threshold types
    // are passed over.
    for (auto& f : rule.formulas)
        fn(f);
    for (auto& t : rule.thresholds)
        if (t.type == "formula")
            fn(t.value);
}

// Visits the formulas of every rule of the format, in rule order.
template <class F, class Fn>
    requires std::same_as<std::remove_const_t<F>, ConditionalFormat>
void forEachFormula(F& format, Fn fn)
{
    for (auto& rule : format.rules)
        forEachFormula(rule, fn);
}

// Empty formulas are skipped, so shifting and scope checks never run on empty text.
template <class V, class Fn>
    requires std::same_as<std::remove_const_t<V>, DataValidation>
void forEachFormula(V& v, Fn fn)
{
    if (!v.formula1.empty())
        fn(v.formula1);
    if (!v.formula2.empty())
        fn(v.formula2);
}

// Moves every formula of the item by (dRow, dCol), as a pasted formula moves.
template <class T>
void reanchor(T& item, long dRow, long dCol, GridLimits grid)
{
    forEachFormula(item, [&](std::string& f) { f = formula::shiftFormula(f, dRow, dCol, grid); });
}

template <class T>
bool staysOnItsSheet(const T& item)
{
    // An item with no formulas counts as local; once one formula fails, the && skips the scope
    // check for the rest.
    bool stays = true;
    forEachFormula(item, [&](const std::string& f) {
        stays = stays && formula::formulaScope(f).staysOnItsSheet();
    });
    return stays;
}

// Rules whose formulas reach beyond their sheet leave; false when nothing is left.
bool keepOnlyLocal(ConditionalFormat& format)
{
    // Drops single rules rather than the whole format, which survives while any rule remains.
    std::erase_if(format.rules, [](const ConditionalRule& r) { return !staysOnItsSheet(r); });
    return !format.rules.empty();
}

bool keepOnlyLocal(DataValidation& v)
{
    if (staysOnItsSheet(v))
        return true;
    // A non-local validation survives only as a list whose literal items are known; its formula1
    // then becomes that literal list.
    if (v.type != "list" || v.listValues.empty())
        return false;
    v.formula1 = v.listValues;
    return true;
}

// A literal list holds at most this many characters between its quotes.
constexpr std::size_t kMaxListText = 255;

// The cells a list's source names: one reference, straight or through a defined name.
std::optional<std::pair<const Worksheet*, CellRect>> listSource(const std::string& text, const Worksheet& sheet)
{
    // Copied because a single defined name is replaced by its own formula, with any leading "="
    // removed.
    std::string body = text;
    const Workbook& book = sheet.workbook();
    const auto tokens = formula::tokenize(body);
    if (tokens.size() == 1 && tokens[0].kind == formula::TokenKind::Name) {
        const DefinedName* name = book.findName(tokens[0].text, &sheet);
        if (!name)
            return std::nullopt;
        body = name->formula;
        if (!body.empty() && body.front() == '=')
            body.erase(0, 1);
    }
    const auto again = formula::tokenize(body);
    // After any name is resolved, the text must be exactly one reference; an expression, a union
    // or a constant gives no source.
    if (again.size() != 1 || again[0].kind != formula::TokenKind::Reference)
        return std::nullopt;
    auto ref = formula::parseReference(again[0].text);
    if (!ref || ref->external() || ref->threeD() || (ref->shape != formula::RefShape::Cell && ref->shape != formula::RefShape::Area))
        return std::nullopt;
    // A reference without a sheet prefix reads the list's own sheet; a named sheet that is missing
    // gives no source.
    const Worksheet* source = ref->prefix.empty() ? &sheet : book.findSheet(ref->sheetName());
    if (!source)
        return std::nullopt;
    formula::normalise(*ref);
    // Negative ends left after normalise are refused before they are cast to RowIndex and
    // ColIndex.
    if (ref->first.row < 0 || ref->first.col < 0)
        return std::nullopt;
    return std::make_pair(source, CellRect{RowIndex(ref->first.row), ColIndex(ref->first.col), RowIndex(ref->last.row),
                                           ColIndex(ref->last.col)});
}

// "\"a,b,c\"" of the values the cells show; empty when an item holds a comma or a quote, or the
// whole is too long for a literal list.
std::string literalList(const Worksheet& ws, const CellRect& rect)
{
    std::string items;
    const RowIndex rows = ws.rowCount();
    // Rows stop at the sheet's row count, so a whole-column source does not walk the full grid;
    // columns are not capped this way.
    for (RowIndex r = rect.firstRow; r <= rect.lastRow && r < rows; ++r) {
        for (ColIndex c = rect.firstCol; c <= rect.lastCol; ++c) {
            const Cell* cell = ws.cell(r, c);
            if (!cell)
                continue;
            std::string item;
            switch (cell->valueType()) {
            case CellType::String: item = ws.stringOf(*cell); break;
            case CellType::Number: {
                char buf[32];
                // to_chars without a precision writes the shortest text that reads back the same
                // number, e.g. 2.5 as "2.5".
                const auto res = std::to_chars(buf, buf + sizeof buf, cell->v.number);
                item.assign(buf, res.ptr);
                break;
            }
            case CellType::Boolean: item = cell->v.boolean ? "TRUE" : "FALSE"; break;
            default: continue;
            }
            if (item.empty())
                continue;
            // A literal list separates its items with commas and has no escape, so an item holding
            // a comma or a quote makes the whole list unusable.
            if (item.find_first_of(",\"") != std::string::npos)
                return {};
            if (!items.empty())
                items += ',';
            items += item;
            // The limit counts the items and commas but not the two enclosing quotes; e.g. cells
            // "a", 1 and TRUE give "\"a,1,TRUE\"".
            if (items.size() > kMaxListText)
                return {};
        }
    }
    return items.empty() ? std::string() : "\"" + items + "\"";
}

std::optional<CellRect> intersection(const CellRect& a, const CellRect& b)
{
    // Bounds are inclusive: rectangles sharing even one cell overlap, and rectangles that only sit
    // next to each other do not.
    if (a.lastRow < b.firstRow || b.lastRow < a.firstRow || a.lastCol < b.firstCol || b.lastCol < a.firstCol)
        return std::nullopt;
    return CellRect{std::max(a.firstRow, b.firstRow), std::max(a.firstCol, b.firstCol), std::min(a.lastRow, b.lastRow),
                    std::min(a.lastCol, b.lastCol)};
}

// `r` less `hole`: up to four rectangles, bands above and below, then left and right.
void subtract(const CellRect& r, const CellRect& hole, std::vector<CellRect>& out)
{
    // Pieces are appended to `out` without clearing it, so one vector can collect the remains of
    // several ranges.
    const auto common = intersection(r, hole);
    if (!common) {
        out.push_back(r);
        return;
    }
    const CellRect& h = *common;
    // The bands span the full width of `r`, and the sides span only the hole's rows, so the pieces
    // never overlap. E.g. `r` rows 0–9, cols 0–9 less rows 3–4, cols 2–5 gives rows 0–2 and 5–9 at
    // full width, plus rows 3–4 at cols 0–1 and 6–9.
    if (h.firstRow > r.firstRow)
        out.push_back({r.firstRow, r.firstCol, h.firstRow - 1, r.lastCol});
    if (h.lastRow < r.lastRow)
        out.push_back({h.lastRow + 1, r.firstCol, r.lastRow, r.lastCol});
    if (h.firstCol > r.firstCol)
        out.push_back({h.firstRow, r.firstCol, h.lastRow, h.firstCol - 1});
    if (h.lastCol < r.lastCol)
        out.push_back({h.firstRow, h.lastCol + 1, h.lastRow, r.lastCol});
}

// Gives `item` new ranges, moving its formulas with the anchor.
template <class T>
void setRanges(T& item, std::vector<CellRect> ranges, GridLimits grid)
{
    const CellRect before = anchorOf(item.ranges);
    item.ranges = std::move(ranges);
    const CellRect after = anchorOf(item.ranges);
    // If the anchor's top-left moves, e.g. from B2 to B5, the formulas are shifted by the same
    // offset (3 rows). Each cell then evaluates the same formula as before.
    if (before.firstRow != after.firstRow || before.firstCol != after.firstCol)
        reanchor(item, long(after.firstRow) - long(before.firstRow), long(after.firstCol) - long(before.firstCol), grid);
}

template <class T>
std::vector<T> rulesIn(const std::vector<T>& all, const CellRect& block, GridLimits grid)
{
    std::vector<T> out;
    for (const T& item : all) {
        std::vector<CellRect> clipped;
        for (const CellRect& r : item.ranges)
            if (const auto c = intersection(r, block))
                clipped.push_back(*c);
        if (clipped.empty())
            continue;
        T kept = item;
        // Formulas are re-anchored while the ranges are still in sheet coordinates; only
        // afterwards are the ranges made relative to the block's top-left.
        setRanges(kept, std::move(clipped), grid);
        for (CellRect& r : kept.ranges)
            r = {r.firstRow - block.firstRow, r.firstCol - block.firstCol, r.lastRow - block.firstRow,
                 r.lastCol - block.firstCol};
        out.push_back(std::move(kept));
    }
    return out;
}

// Colour scales, top-n, averages, duplicates... weigh each cell against the whole range, so
// joining two blocks' ranges would change what they show; the others judge each cell alone.
bool judgedCellByCell(const ConditionalRule& r)
{
    // These rule types are treated as range-wide; any rule of another type is judged cell by cell.
    static constexpr const char* kRangeWide[] = {"colorScale", "dataBar", "iconSet", "top10", "aboveAverage",
                                                 "uniqueValues", "duplicateValues"};
    return std::none_of(std::begin(kRangeWide), std::end(kRangeWide), [&](const char* t) { return r.type == t; });
}

bool sameApartFromRanges(const ConditionalFormat& a, const ConditionalFormat& b)
{
    // The defaulted == compares every field of each rule, priority included, and a format with a
    // range-wide rule never counts as the same.
    return a.rules == b.rules && std::all_of(a.rules.begin(), a.rules.end(), judgedCellByCell);
}

bool sameApartFromRanges(const DataValidation& a, const DataValidation& b)
{
    // DataValidation has no operator==, so every field except ranges is compared here.
    return a.type == b.type && a.op == b.op && a.errorStyle == b.errorStyle && a.allowBlank == b.allowBlank
        && a.showDropDown == b.showDropDown && a.showInputMessage == b.showInputMessage
        && a.showErrorMessage == b.showErrorMessage && a.errorTitle == b.errorTitle && a.error == b.error
        && a.promptTitle == b.promptTitle && a.prompt == b.prompt && a.formula1 == b.formula1 && a.formula2 == b.formula2
        && a.listValues == b.listValues;
}

// Adds `incoming`'s ranges to a recent rule that does the same (its formulas read the same once
// counted from that rule's anchor, both ways), so a merge of many sources with one rule keeps
// one rule; a range that continues the last one downwards extends it.
template <class T>
bool mergeIntoRecent(std::vector<T>& into, const T& incoming)
{
    const CellRect from = anchorOf(incoming.ranges);
    // Looks at most at the kMergeLookBack newest rules, newest first.
    const std::size_t stop = into.size() > kMergeLookBack ? into.size() - kMergeLookBack : 0;
    for (std::size_t i = into.size(); i-- > stop;) {
        T& existing = into[i];
        const CellRect to = anchorOf(existing.ranges);
        // An existing rule whose anchor comes at or after the incoming one (row first, then
        // column) is skipped: merging would move its anchor and every formula with it.
        if (from.firstRow < to.firstRow || (from.firstRow == to.firstRow && from.firstCol <= to.firstCol))
            continue;  // it would become the anchor
        // E.g. existing anchor A1 (0,0) and incoming anchor A5 (4,0) give dRow = -4: the incoming
        // formulas are rewritten as read from A1 and compared, then the existing ones as read from
        // A5.
        const long dRow = long(to.firstRow) - long(from.firstRow), dCol = long(to.firstCol) - long(from.firstCol);
        T moved = incoming;
        // These trial shifts always use the .xlsx grid, whatever grid the caller gives.
        reanchor(moved, dRow, dCol, kXlsxGrid);
        if (!sameApartFromRanges(moved, existing))
            continue;
        T back = existing;
        reanchor(back, -dRow, -dCol, kXlsxGrid);
        if (!sameApartFromRanges(back, incoming))
            continue;
        for (const CellRect& r : incoming.ranges) {
            CellRect& last = existing.ranges.back();
            // A range with the same columns that starts on the row after the last range extends
            // it, e.g. A1:A5 then A6:A9 becomes A1:A9; otherwise it is appended.
            if (last.firstCol == r.firstCol && last.lastCol == r.lastCol && last.lastRow + 1 == r.firstRow)
                last.lastRow = r.lastRow;
            else
                existing.ranges.push_back(r);
        }
        return true;
    }
    return false;
}

template <class T>
void place(std::vector<T>& into, const std::vector<T>& block, RowIndex r0, ColIndex c0, long dRow, long dCol,
           GridLimits grid, bool otherBook)
{
    for (const T& item : block) {
        T placed = item;
        for (CellRect& r : placed.ranges)
            r = {r.firstRow + r0, r.firstCol + c0, r.lastRow + r0, r.lastCol + c0};
        reanchor(placed, dRow, dCol, grid);
        // Rules of another book are filtered before the merge, so a dropped rule can never join an
        // existing one.
        if (otherBook && !keepOnlyLocal(placed))
            continue;
        if (!mergeIntoRecent(into, placed))
            into.push_back(std::move(placed));
    }
}

template <class T>
void removeFrom(std::vector<T>& all, const CellRect& area, GridLimits grid)
{
    std::erase_if(all, [&](T& item) {
        const bool touched = std::any_of(item.ranges.begin(), item.ranges.end(),
                                         [&](const CellRect& r) { return intersection(r, area).has_value(); });
        // Items that miss the area keep their ranges and formulas untouched.
        if (!touched)
            return false;
        std::vector<CellRect> left;
        for (const CellRect& r : item.ranges)
            subtract(r, area, left);
        if (left.empty())
            return true;
        // The remaining pieces may start elsewhere than the old ranges, so the formulas follow the
        // new anchor.
        setRanges(item, std::move(left), grid);
        return false;
    });
}

// Row-deletion of one formula: absolute rows follow their rows (#REF! when they went),
// relative rows keep their distance from the anchor, which moves from `oldAnchor` to `newAnchor`.
std::string deleteRowsInRuleFormula(std::string_view a1, std::span<const RowIndex> rows, long oldAnchor,
                                    long newAnchor, GridLimits grid)
{
    // Negative rows are never treated as deleted.
    const auto deleted = [&](long r) { return r >= 0 && std::binary_search(rows.begin(), rows.end(), RowIndex(r)); };
    const auto after = [&](long r) {
        // Subtracts the number of deleted rows below r, e.g. rows {2,5} turn row 7 into 5; r is
        // clamped at 0 for the search.
        return r - long(std::lower_bound(rows.begin(), rows.end(), RowIndex(std::max(r, 0L))) - rows.begin());
    };
    std::string out;
    out.reserve(a1.size());
    for (const formula::Token& t : formula::tokenize(a1)) {
        if (t.kind != formula::TokenKind::Reference) {
            out += t.text;
            continue;
        }
        const auto ref = formula::parseReference(t.text);
        // References to another sheet, whole-column references and invalid ones are copied
        // unchanged.
        if (!ref || !ref->prefix.empty() || ref->shape == formula::RefShape::Invalid
            || ref->shape == formula::RefShape::Columns) {
            out += t.text;
            continue;
        }
        formula::Reference moved = *ref;
        formula::normalise(moved);
        formula::RefEnd& top = moved.first;
        formula::RefEnd& bottom = moved.last;
        bool lost = false;
        // With both ends absolute, deleted rows are trimmed from each end first, so the area
        // shrinks to its surviving rows. E.g. rows 2–5 with {2,3} deleted keeps 4–5, which become
        // 2–3; if every row went, the reference is lost.
        if (top.absRow && bottom.absRow) {
            long a = top.row, b = bottom.row;
            while (a <= bottom.row && deleted(a))
                ++a;
            while (b >= a && deleted(b))
                --b;
            lost = a > b;
            top.row = after(a);
            bottom.row = after(b);
        } else {
            // With a relative end, that end keeps its distance from the anchor, while an absolute
            // end follows its row or is lost when its row went.
            for (formula::RefEnd* e : {&top, &bottom}) {
                if (!e->absRow)
                    e->row += newAnchor - oldAnchor;
                else if (deleted(e->row))
                    lost = true;
                else
                    e->row = after(e->row);
            }
        }
        // A single-cell reference keeps both ends equal, so `bottom` cannot drift apart from
        // `top`.
        if (moved.shape == formula::RefShape::Cell)
            bottom = top;
        if (lost || !formula::insideGrid(moved, grid)) {
            out += std::string(moved.prefix) + "#REF!";
            continue;
        }
        // Normalised again because mixed ends that moved separately may now be out of order.
        formula::normalise(moved);
        out += formula::referenceText(moved);
    }
    return out;
}

template <class T>
void deleteRowsIn(std::vector<T>& all, std::span<const RowIndex> rows, GridLimits grid)
{
    const auto deleted = [&](RowIndex r) { return std::binary_search(rows.begin(), rows.end(), r); };
    const auto after = [&](RowIndex r) {
        return r - RowIndex(std::lower_bound(rows.begin(), rows.end(), r) - rows.begin());
    };
    std::erase_if(all, [&](T& item) {
        const CellRect oldAnchor = anchorOf(item.ranges);
        std::vector<CellRect> kept;
        for (CellRect r : item.ranges) {
            RowIndex top = r.firstRow, bottom = r.lastRow;
            // Deleted rows at either end of a range are trimmed away, and deleted rows inside it
            // only shrink it via after(). E.g. rows 1–6 with {0,3} deleted become rows 0–4.
            while (top <= r.lastRow && deleted(top))
                ++top;
            while (bottom > top && deleted(bottom))
                --bottom;
            if (top > r.lastRow)
                continue;
            r.firstRow = after(top);
            r.lastRow = after(bottom);
            kept.push_back(r);
        }
        if (kept.empty())
            return true;
        item.ranges = std::move(kept);
        // Dropped ranges can change which range starts first, so the anchor's column may move;
        // dCol shifts the formulas to match.
        const CellRect newAnchor = anchorOf(item.ranges);
        const long dCol = long(newAnchor.firstCol) - long(oldAnchor.firstCol);
        forEachFormula(item, [&](std::string& f) {
            f = deleteRowsInRuleFormula(f, rows, long(oldAnchor.firstRow), long(newAnchor.firstRow), grid);
            if (dCol != 0)
                f = formula::shiftFormula(f, 0, dCol, grid);
        });
        return false;
    });
}

template <class T>
std::vector<T> copied(const std::vector<T>& all, GridLimits grid, bool otherBook)
{
    // The full destination grid, inclusive.
    const CellRect whole{0, 0, grid.rows - 1, grid.cols - 1};
    std::vector<T> out;
    out.reserve(all.size());
    for (const T& item : all) {
        std::vector<CellRect> clipped;
        for (const CellRect& r : item.ranges)
            if (const auto c = intersection(r, whole))
                clipped.push_back(*c);
        if (clipped.empty())
            continue;
        T kept = item;
        setRanges(kept, std::move(clipped), grid);
        reanchor(kept, 0, 0, grid);  // references past this grid's edge become #REF!
        if (otherBook && !keepOnlyLocal(kept))
            continue;
        out.push_back(std::move(kept));
    }
    return out;
}

} // namespace

void offerListValues(std::vector<DataValidation>& validations, const Worksheet& sheet)
{
    for (DataValidation& v : validations) {
        // Only lists whose formula1 reaches beyond the sheet are looked at; when no source is
        // found, listValues stays as it was.
        if (v.type != "list" || v.formula1.empty() || staysOnItsSheet(v))
            continue;
        if (const auto source = listSource(v.formula1, sheet))
            v.listValues = literalList(*source->first, source->second);
    }
}

CellRect anchorOf(const std::vector<CellRect>& ranges)
{
    // No ranges give a default CellRect.
    if (ranges.empty())
        return {};
    // The anchor is a single cell; e.g. C5:D6 and A5:A9 give A5, the same row but a lower column.
    const auto first = std::min_element(ranges.begin(), ranges.end(), [](const CellRect& a, const CellRect& b) {
        return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstCol < b.firstCol;
    });
    return {first->firstRow, first->firstCol, first->firstRow, first->firstCol};
}

std::vector<ConditionalFormat> conditionalFormatsIn(const std::vector<ConditionalFormat>& all, const CellRect& block,
                                                    GridLimits grid)
{
    // The overloads below only pick the template for each rule kind.
    return rulesIn(all, block, grid);
}

std::vector<DataValidation> dataValidationsIn(const std::vector<DataValidation>& all, const CellRect& block,
                                              GridLimits grid)
{
    return rulesIn(all, block, grid);
}

void placeRules(std::vector<ConditionalFormat>& into, const std::vector<ConditionalFormat>& block, RowIndex r0,
                ColIndex c0, long dRow, long dCol, GridLimits grid, bool otherBook)
{
    place(into, block, r0, c0, dRow, dCol, grid, otherBook);
}

void placeRules(std::vector<DataValidation>& into, const std::vector<DataValidation>& block, RowIndex r0,
                ColIndex c0, long dRow, long dCol, GridLimits grid, bool otherBook)
{
    place(into, block, r0, c0, dRow, dCol, grid, otherBook);
}

void removeRulesFrom(std::vector<ConditionalFormat>& all, const CellRect& area, GridLimits grid)
{
    removeFrom(all, area, grid);
}

void removeRulesFrom(std::vector<DataValidation>& all, const CellRect& area, GridLimits grid)
{
    removeFrom(all, area, grid);
}

void deleteRowsInRules(std::vector<ConditionalFormat>& all, std::span<const RowIndex> rows, GridLimits grid)
{
    // `rows` must be sorted and unique: both the binary searches and after() rely on it.
    deleteRowsIn(all, rows, grid);
}

void deleteRowsInRules(std::vector<DataValidation>& all, std::span<const RowIndex> rows, GridLimits grid)
{
    deleteRowsIn(all, rows, grid);
}

std::vector<ConditionalFormat> copiedRules(const std::vector<ConditionalFormat>& all, GridLimits grid, bool otherBook)
{
    // Ranges are clipped to `grid` and formulas checked against it, and another book keeps only
    // local rules.
    return copied(all, grid, otherBook);
}

std::vector<DataValidation> copiedRules(const std::vector<DataValidation>& all, GridLimits grid, bool otherBook)
{
    return copied(all, grid, otherBook);
}

} // namespace sheet
