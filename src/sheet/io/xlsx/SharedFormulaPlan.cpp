/*
 * For each shared-formula group, finds the bounding box of its stored member cells and decides
 * whether the group gets a file si number. One pass over the stored rows grows the boxes and notes
 * whether each anchor cell is present. A second pass numbers the groups that qualify 0, 1, 2, … in
 * group order.
 */
#include "sheet/io/xlsx/SharedFormulaPlan.h"

namespace sheet::io::xlsx {

SharedFormulaPlan::SharedFormulaPlan(const Worksheet& sheet)
{
    const std::size_t groups = sheet.sharedFormulaCount();
    if (groups == 0)
        return;
    std::vector<bool> seen(groups, false), anchored(groups, false);
    m_box.resize(groups);
    for (const auto& entry : sheet.storedRows())
        for (const Cell& c : entry.data.cells) {
            // Cells beyond the xlsx column limit are left out of the boxes.
            if (c.type != CellType::Formula || !(c.flags & Cell::kSharedFormula) || c.col >= kXlsxGrid.cols)
                continue;
            const std::uint32_t g = sheet.sharedGroupOf(c);
            CellRect& box = m_box[g];
            // Example: members at row 5 column 2 and row 7 column 1 give a box of rows 5 to 7 and
            // columns 1 to 2.
            box = seen[g] ? CellRect{std::min(box.firstRow, entry.row), std::min(box.firstCol, c.col),
                                     std::max(box.lastRow, entry.row), std::max(box.lastCol, c.col)}
                          : CellRect{entry.row, c.col, entry.row, c.col};
            seen[g] = true;
            const auto group = sheet.sharedGroup(g);
            if (entry.row == group.row && c.col == group.col)
                anchored[g] = true;
        }
    m_si.assign(groups, kOwnText);
    std::uint32_t next = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const auto group = sheet.sharedGroup(std::uint32_t(g));
        // The anchor must be present and also be the box's top-left. Only qualifying groups use up
        // a number, so the si values stay consecutive.
        if (anchored[g] && m_box[g].firstRow == group.row && m_box[g].firstCol == group.col)
            m_si[g] = next++;
    }
}

} // namespace sheet::io::xlsx
