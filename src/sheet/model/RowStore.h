#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace sheet {

// Room for `more` elements past the current ones, grown by a quarter at least: a store filled
// block by block grows once per block and ends with little unused room, where doubling on
// each push would leave up to half of it empty.
template <class Vector>
void reserveMore(Vector& v, std::size_t more)
{
    const std::size_t need = v.size() + more;
    if (need > v.capacity())
        v.reserve(std::max(need, v.capacity() + v.capacity() / 4));
}

struct RowData {
    std::vector<Cell> cells;      // sorted by column, at most one per column
    double height = -1.0;         // points; < 0: the sheet's default height
    std::uint32_t style = 0;      // whole-row format when hasStyle
    bool hidden = false;
    bool hasStyle = false;
};

// The rows of one sheet, kept sparse: only rows something was stored in take memory, so a sheet
// whose one cell sits in row 1,048,576 costs one row, not a million. Rows are held sorted; a
// dense sheet finds row r at position r directly, others by binary search. Rows written out of
// order wait in a side table and join the sorted store before the next walk over the rows, so a
// file that lists its rows backwards stays linear.
//
// size() is the logical row count: one past the highest row stored (or as resize() left it).
class RowStore {
public:
    struct Entry {
        RowIndex row;
        RowData data;
    };

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const RowData* find(RowIndex r) const
    {
        if (r >= m_size)
            return nullptr;
        if (r < m_entries.size() && m_entries[r].row == r)
            return &m_entries[r].data;
        const auto it = lowerBound(r);
        if (it != m_entries.end() && it->row == r)
            return &it->data;
        if (!m_later.empty())
            if (const auto later = m_later.find(r); later != m_later.end())
                return &later->second;
        return nullptr;
    }
    RowData* find(RowIndex r) { return const_cast<RowData*>(std::as_const(*this).find(r)); }

    // The row, stored empty when it was not yet.
    RowData& operator[](RowIndex r)
    {
        if (RowData* found = find(r))
            return *found;
        if (r >= m_size)
            m_size = std::size_t(r) + 1;
        if (m_entries.empty() || m_entries.back().row < r) {
            m_entries.push_back(Entry{r, {}});
            return m_entries.back().data;
        }
        return m_later[r];
    }
    // An absent row reads as an empty one.
    const RowData& operator[](RowIndex r) const
    {
        const RowData* found = find(r);
        return found ? *found : emptyRow();
    }

    // Rows at and past n are dropped; growing only moves the logical end.
    void resize(std::size_t n)
    {
        if (n < m_size) {
            settle();
            m_entries.erase(lowerBound(RowIndex(std::min<std::size_t>(n, kXlsxGrid.rows))), m_entries.end());
        }
        m_size = n;
    }
    void reserve(std::size_t n) { m_entries.reserve(n); }
    // Room for `more` rows appended after the last one (see reserveMore).
    void reserveMore(std::size_t more) { sheet::reserveMore(m_entries, more); }
    void release()
    {
        std::vector<Entry>().swap(m_entries);
        m_later.clear();
        m_size = 0;
    }

    // The stored rows in row order, for walks and bulk changes. A caller that changes row
    // numbers keeps them ascending and below size().
    std::vector<Entry>& entries()
    {
        settle();
        return m_entries;
    }
    const std::vector<Entry>& entries() const
    {
        settle();
        return m_entries;
    }
    // First stored row at or after r.
    std::vector<Entry>::iterator firstFrom(RowIndex r)
    {
        settle();
        return lowerBound(r);
    }
    std::vector<Entry>::const_iterator firstFrom(RowIndex r) const
    {
        settle();
        return lowerBound(r);
    }

    static const RowData& emptyRow()
    {
        static const RowData empty;
        return empty;
    }

private:
    std::vector<Entry>::const_iterator lowerBound(RowIndex r) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), r, [](const Entry& e, RowIndex x) { return e.row < x; });
    }
    std::vector<Entry>::iterator lowerBound(RowIndex r)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), r, [](const Entry& e, RowIndex x) { return e.row < x; });
    }

    // Joins the rows written out of order to the sorted store, in one merge.
    void settle() const
    {
        if (m_later.empty())
            return;
        std::vector<Entry> merged;
        merged.reserve(m_entries.size() + m_later.size());
        auto a = m_entries.begin();
        for (auto& [row, data] : m_later) {
            while (a != m_entries.end() && a->row < row)
                merged.push_back(std::move(*a++));
            merged.push_back(Entry{row, std::move(data)});
        }
        while (a != m_entries.end())
            merged.push_back(std::move(*a++));
        m_entries.swap(merged);
        m_later.clear();
    }

    mutable std::vector<Entry> m_entries;       // sorted by row
    mutable std::map<RowIndex, RowData> m_later;  // rows below the last stored one, written late
    std::size_t m_size = 0;
};

} // namespace sheet
