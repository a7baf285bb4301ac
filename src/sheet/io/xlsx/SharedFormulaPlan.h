#pragma once

#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <vector>

namespace sheet::io::xlsx {

// Which shared formulas of a sheet go out as one <f t="shared"> group: those whose anchor cell
// still holds the group's text and sits at the top-left of the group's cells. The anchor then
// carries the text and the range, every other member just the group's number; members of other
// groups are written with a text of their own.
class SharedFormulaPlan {
public:
    static constexpr std::uint32_t kOwnText = 0xFFFFFFFFu;

    explicit SharedFormulaPlan(const Worksheet& sheet);

    // The number the file gives the cell's group (si), or kOwnText.
    std::uint32_t indexOf(const Worksheet& sheet, const Cell& cell) const
    {
        if (!(cell.flags & Cell::kSharedFormula) || m_si.empty())
            return kOwnText;
        return m_si[sheet.sharedGroupOf(cell)];
    }
    // The cells the group reaches, for the anchor's ref.
    const CellRect& range(const Worksheet& sheet, const Cell& cell) const { return m_box[sheet.sharedGroupOf(cell)]; }

private:
    std::vector<std::uint32_t> m_si;  // by the sheet's group
    std::vector<CellRect> m_box;
};

} // namespace sheet::io::xlsx
