#include "sheet/model/ArrayFormulas.h"

#include <functional>
#include <map>
#include <queue>
#include <utility>

namespace sheet {

namespace {

bool anchorBefore(const CellRect& a, const CellRect& b)
{
    return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstCol < b.firstCol;
}

} // namespace

void ArrayFormulas::add(const CellRect& block)
{
    m_tallest = std::max(m_tallest, block.rowCount());
    if (m_blocks.empty() || anchorBefore(m_blocks.back(), block)) {
        m_blocks.push_back(block);
        return;
    }
    m_blocks.insert(std::lower_bound(m_blocks.begin(), m_blocks.end(), block, anchorBefore), block);
}

void ArrayFormulas::sort()
{
    std::stable_sort(m_blocks.begin(), m_blocks.end(), anchorBefore);
}

const CellRect* ArrayFormulas::at(RowIndex r, ColIndex c) const
{
    const CellRect key{r, c, r, c};
    auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), key, anchorBefore);
    return it != m_blocks.end() && it->firstRow == r && it->firstCol == c ? &*it : nullptr;
}

const CellRect* ArrayFormulas::holding(RowIndex r, ColIndex c) const
{
    const CellRect* found = nullptr;
    forEachMeeting({r, c, r, c}, [&](const CellRect& b) { found = &b; });
    return found;
}

std::vector<bool> ArrayFormulas::overlapping(const std::vector<CellRect>& sorted)
{
    // A sweep down the rows: the kept blocks that reach the current anchor's row all hold that
    // row, so they cannot share a column with each other, and one look at the block starting
    // nearest to the left of the new block's right edge tells whether the new one overlaps.
    std::vector<bool> out(sorted.size(), false);
    std::map<ColIndex, const CellRect*> active;   // by first column
    using Expiry = std::pair<RowIndex, ColIndex>; // last row, first column
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiries;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const CellRect& b = sorted[i];
        while (!expiries.empty() && expiries.top().first < b.firstRow) {
            active.erase(expiries.top().second);
            expiries.pop();
        }
        auto it = active.upper_bound(b.lastCol);
        if (it != active.begin() && std::prev(it)->second->lastCol >= b.firstCol) {
            out[i] = true;
            continue;
        }
        active.emplace(b.firstCol, &b);
        expiries.emplace(b.lastRow, b.firstCol);
    }
    return out;
}

} // namespace sheet
