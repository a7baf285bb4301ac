#include "sheet/formula/eval/WorkbookEvaluator.h"

#include "sheet/formula/eval/Functions.h"
#include "sheet/formula/eval/Program.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <tuple>
#include <vector>

namespace sheet::formula::eval {

namespace {

// Today as a serial of the 1900 date system, with the local time of day.
double localNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const double days = serialOf(tm.tm_year + 1900L, tm.tm_mon + 1L, tm.tm_mday);
    return days + (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
}

// The formula cells to compute, column by column so that the cells of a column that a range
// covers are one run of ids. `next` skips finished cells (union-find with path halving), so
// finding the first unfinished cell of a range costs a search, not a scan.
class Evaluation {
public:
    Evaluation(Workbook& book, bool all) : m_book(book), m_reader(book, localNow(), !all && book.date1904)
    {
        book.settle();
        m_sheets.resize(book.sheetCount());
        for (std::uint32_t s = 0; s < book.sheetCount(); ++s) {
            const Worksheet& ws = book.sheet(s);
            std::vector<std::pair<ColIndex, RowIndex>> cells;
            for (RowIndex r = 0; r < ws.rowCount(); ++r) {
                const RowData* row = ws.row(r);
                if (!row)
                    continue;
                for (const Cell& c : row->cells)
                    if (c.type == CellType::Formula && (all || c.cachedType == CellType::Blank))
                        cells.emplace_back(c.col, r);
            }
            std::sort(cells.begin(), cells.end());
            SheetIndex& idx = m_sheets[s];
            for (const auto& [c, r] : cells) {
                if (idx.cols.empty() || idx.cols.back() != c) {
                    idx.cols.push_back(c);
                    idx.colStart.push_back(std::uint32_t(m_cells.size()));
                }
                m_cells.push_back({s, r, c});
            }
            idx.colStart.push_back(std::uint32_t(m_cells.size()));
        }
        m_state.assign(m_cells.size(), kPending);
        m_next.resize(m_cells.size() + 1);
        for (std::uint32_t i = 0; i <= m_cells.size(); ++i)
            m_next[i] = i;
    }

    EvaluationCounts run()
    {
        // Roots in row order, sheet by sheet: the order most sheets are built in, so that most
        // formulas find what they read already done.
        std::vector<std::uint32_t> order(m_cells.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const Entry& x = m_cells[a];
            const Entry& y = m_cells[b];
            return std::tie(x.sheet, x.row, x.col) < std::tie(y.sheet, y.row, y.col);
        });
        for (std::uint32_t id : order)
            if (m_state[id] == kPending)
                evaluateFrom(id);
        return m_counts;
    }

private:
    static constexpr std::uint8_t kPending = 0, kOnStack = 1, kDone = 2;
    struct Entry {
        std::uint32_t sheet;
        RowIndex row;
        ColIndex col;
    };
    struct SheetIndex {
        std::vector<ColIndex> cols;              // columns holding formulas to compute, ascending
        std::vector<std::uint32_t> colStart;     // first id of each column; one more at the end
    };
    struct Frame {
        std::uint32_t id;
        std::uint32_t nextRef;   // references before this one hold nothing unfinished
    };

    std::uint32_t findNext(std::uint32_t i)
    {
        while (m_next[i] != i) {
            m_next[i] = m_next[m_next[i]];
            i = m_next[i];
        }
        return i;
    }

    // The first unfinished formula cell inside `ref`, or none.
    std::optional<std::uint32_t> unfinishedIn(const Value& ref)
    {
        const SheetIndex& idx = m_sheets[ref.sheet];
        const CellRect& r = ref.rect;
        auto c = std::lower_bound(idx.cols.begin(), idx.cols.end(), r.firstCol);
        for (; c != idx.cols.end() && *c <= r.lastCol; ++c) {
            const std::size_t k = std::size_t(c - idx.cols.begin());
            const std::uint32_t begin = idx.colStart[k], end = idx.colStart[k + 1];
            const auto at = std::lower_bound(m_cells.begin() + begin, m_cells.begin() + end, r.firstRow,
                                             [](const Entry& e, RowIndex row) { return e.row < row; });
            const std::uint32_t id = findNext(std::uint32_t(at - m_cells.begin()));
            if (id < end && m_cells[id].row <= r.lastRow)
                return id;
        }
        return std::nullopt;
    }

    void evaluateFrom(std::uint32_t root)
    {
        std::vector<Frame>& stack = m_stack;
        stack.clear();
        stack.push_back({root, 0});
        m_state[root] = kOnStack;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const Entry e = m_cells[f.id];
            const Worksheet& ws = m_book.sheet(e.sheet);
            const Cell* cell = ws.cell(e.row, e.col);
            // An array formula fills its block with results this scalar evaluation cannot give
            // (nor give to the anchor alone): its cells keep what the file held.
            if (!cell || cell->type != CellType::Formula || (cell->flags & Cell::kArrayFormula)
                || !compile(ws.formulaOf(*cell), m_book, e.sheet, m_program)) {
                finish(f.id, std::nullopt, true);
                stack.pop_back();
                continue;
            }
            bool waiting = false;
            bool circular = false;
            for (; f.nextRef < m_program.refs.size(); ++f.nextRef) {
                const auto dep = unfinishedIn(m_program.constants[m_program.refs[f.nextRef]]);
                if (!dep)
                    continue;
                if (m_state[*dep] == kOnStack) {
                    circular = true;
                    break;
                }
                m_state[*dep] = kOnStack;
                stack.push_back({*dep, 0});   // invalidates f
                waiting = true;
                break;
            }
            if (waiting)
                continue;
            const std::uint32_t id = stack.back().id;
            stack.pop_back();
            if (circular) {
                ++m_counts.circular;
                finish(id, Value::err(ErrorCode::Value), true);
                continue;
            }
            m_reader.sheet = e.sheet;
            m_reader.row = e.row;
            m_reader.col = e.col;
            m_reader.uncomputable = false;
            m_reader.stale = false;
            Value v = execute();
            if (m_reader.uncomputable)
                finish(id, std::nullopt, true);
            else
                finish(id, std::move(v), m_program.isVolatile || m_reader.stale);
        }
    }

    Value execute()
    {
        std::vector<Value>& values = m_values;
        values.clear();
        for (const Instr& in : m_program.code) {
            switch (in.op) {
            case Op::Push:
                values.push_back(m_program.constants[in.arg]);
                break;
            case Op::Neg:
            case Op::Percent:
                values.back() = unaryOp(in.op == Op::Neg ? 0 : 1, values.back(), m_reader);
                break;
            case Op::Call: {
                const std::size_t base = values.size() - in.arg;
                Value r = callFunction(in.fn, std::span<Value>(values.data() + base, in.arg), m_reader);
                values.resize(base);
                values.push_back(std::move(r));
                break;
            }
            default: {
                Value r = binaryOp(int(in.op) - int(Op::Add), values[values.size() - 2], values.back(), m_reader);
                values.pop_back();
                values.back() = std::move(r);
                break;
            }
            }
        }
        Value v = values.empty() ? Value{} : scalar(values.back(), m_reader);
        if (v.kind == Value::Kind::Blank || v.kind == Value::Kind::Missing)
            v = Value::num(0);
        return v;
    }

    // Stores the outcome in the cell: a value, or (none) the result it had. `recalc` marks a
    // formula whose stored value a spreadsheet application should compute again.
    void finish(std::uint32_t id, std::optional<Value> v, bool recalc)
    {
        m_state[id] = kDone;
        m_next[id] = id + 1;
        const Entry e = m_cells[id];
        auto& cells = m_book.sheet(e.sheet).rowForWrite(e.row).cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), e.col, [](const Cell& a, ColIndex c) { return a.col < c; });
        if (it == cells.end() || it->col != e.col || it->type != CellType::Formula)
            return;
        Cell& c = *it;
        c.flags = std::uint8_t(recalc ? c.flags | Cell::kRecalculate : c.flags & ~Cell::kRecalculate);
        if (!v) {
            if (c.cachedType == CellType::Blank)
                ++m_counts.unresolved;
            else
                ++m_counts.kept;
            return;
        }
        ++m_counts.computed;
        switch (v->kind) {
        case Value::Kind::Number:
            c.cachedType = CellType::Number;
            // Stored as the readers store dates of a 1904 workbook: in the 1900 count.
            c.v.number = m_reader.date1904() && m_reader.isDateStyle(c.style) ? v->number + CellReader::kDays1904 : v->number;
            break;
        case Value::Kind::String:
            c.cachedType = CellType::String;
            c.v.string = m_book.tables().strings.intern(v->text);
            break;
        case Value::Kind::Boolean:
            c.cachedType = CellType::Boolean;
            c.v.boolean = v->boolean;
            break;
        default:
            c.cachedType = CellType::Error;
            c.error = v->error;
            c.v.number = 0;
            break;
        }
    }

    Workbook& m_book;
    CellReader m_reader;
    std::vector<SheetIndex> m_sheets;
    std::vector<Entry> m_cells;
    std::vector<std::uint8_t> m_state;
    std::vector<std::uint32_t> m_next;
    std::vector<Frame> m_stack;
    std::vector<Value> m_values;
    Program m_program;
    EvaluationCounts m_counts;
};

} // namespace

EvaluationCounts computeMissingResults(Workbook& book)
{
    return Evaluation(book, false).run();
}

EvaluationCounts recalculate(Workbook& book)
{
    return Evaluation(book, true).run();
}

} // namespace sheet::formula::eval
