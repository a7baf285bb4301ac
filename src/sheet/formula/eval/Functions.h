#pragma once

#include "sheet/formula/eval/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace sheet::formula::eval {

// What a running formula reads: cells of its workbook, and where it stands.
class CellReader {
public:
    // `date1904`: the workbook counts dates from 1904; its date-formatted cells hold 1900 serials
    // (as readers store them) and are read back in the workbook's own count.
    CellReader(const Workbook& book, double today, bool date1904)
        : m_book(&book), m_today(today), m_date1904(date1904) {}

    // The value of one cell: its cached result for formulas. A formula without one makes the
    // running formula uncomputable.
    Value cell(std::uint32_t sheet, RowIndex r, ColIndex c);
    // Visits the non-blank cells of a reference in row order: f(row, col, value).
    template <class F> void forEach(const Value& ref, F&& f);
    // Rows and columns that may hold cells, so loops over whole columns stop at the data.
    CellRect clipped(const Value& ref) const;

    const Workbook& book() const { return *m_book; }
    double today() const { return m_date1904 ? m_today - kDays1904 : m_today; }
    bool date1904() const { return m_date1904; }
    // Days between the two date systems' day zero.
    static constexpr double kDays1904 = 1462;
    bool isDateStyle(std::uint32_t style);

    // Where the running formula stands, and what it met.
    std::uint32_t sheet = 0;
    RowIndex row = 0;
    ColIndex col = 0;
    bool uncomputable = false;
    bool stale = false;   // read a result that is itself left for recalculation

    // Exact-match lookups: per searched row or column, where each value first occurs. Cells a
    // formula reads are finished before it runs and never change after, so an index built once
    // serves every later lookup in the same cells.
    struct LookupIndex {
        std::unordered_map<std::string, std::uint32_t> first;
    };
    LookupIndex* lookupIndex(std::uint32_t sheet, RowIndex r0, ColIndex c0, long n, bool down);

private:
    Value valueOf(std::uint32_t sheet, const Cell& c);
    // Whether `area` meets an array formula whose results the file did not store.
    static bool missingArrayResults(const Worksheet& ws, const CellRect& area);
    const Workbook* m_book;
    double m_today;
    bool m_date1904;
    std::vector<std::int8_t> m_dateStyle;   // per style id: -1 unknown, 0 no, 1 dates
    std::map<std::tuple<std::uint32_t, RowIndex, ColIndex, long, bool>, LookupIndex> m_lookups;
    std::size_t m_lookupEntries = 0;
};

// Function ids for the compiler; -1 for a function this evaluator does not know.
int functionId(std::string_view upperName);
bool functionIsVolatile(int id);

// Runs function `id` on its arguments (references unresolved).
Value callFunction(int id, std::span<Value> args, CellReader& reader);
// Operators, with the spreadsheet's coercion and error rules.
Value unaryOp(int op, const Value& a, CellReader& reader);   // 0: negation, 1: percent
Value binaryOp(int op, const Value& a, const Value& b, CellReader& reader);   // Op order from Add
// A reference as the one value a cell shows (implicit intersection with the formula's row or column).
Value scalar(const Value& v, CellReader& reader);
// Serial day of a date in the 1900 date system (its 29 February 1900 included); months and days
// past their range roll over.
double serialOf(long year, long month, long day);
std::string upperAscii(std::string_view s);
// The text a number shows when joined to text: up to 15 significant digits.
std::string numberText(double v);

} // namespace sheet::formula::eval

#include "sheet/model/Workbook.h"

#include <algorithm>

namespace sheet::formula::eval {

template <class F> void CellReader::forEach(const Value& ref, F&& f)
{
    const Worksheet& ws = m_book->sheet(ref.sheet);
    const CellRect r = clipped(ref);
    if (!ws.arrays().empty() && missingArrayResults(ws, ref.rect))
        uncomputable = true;
    for (RowIndex row = r.firstRow; row <= r.lastRow && row < ws.rowCount(); ++row) {
        const RowData* data = ws.row(row);
        if (!data)
            continue;
        const auto& cells = data->cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), r.firstCol,
                                   [](const Cell& a, ColIndex c) { return a.col < c; });
        for (; it != cells.end() && it->col <= r.lastCol; ++it) {
            if (!it->hasContent())
                continue;
            const Value v = valueOf(ref.sheet, *it);
            if (v.kind != Value::Kind::Blank)
                f(row, it->col, v);
        }
    }
}

} // namespace sheet::formula::eval
