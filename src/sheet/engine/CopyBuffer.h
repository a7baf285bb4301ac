#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet {

class Worksheet;
struct SharedTables;

// What Range.Copy puts on the application's clipboard: a snapshot of a block's cells, formulas
// and merged areas, independent of the sheet it came from, so the source may be closed (or its
// block overwritten) before the paste.
class CopyBuffer {
public:
    bool empty() const { return !m_full; }
    void clear();
    // Takes the cells of `rect` of `sheet`; replaces what the buffer held.
    void take(const Worksheet& sheet, const CellRect& rect);

    // Where the block came from: its rectangle, 0-based, and its workbook.
    const CellRect& sourceRect() const { return m_rect; }
    std::uint64_t sourceWorkbook() const { return m_book; }
    const SharedTables* tables() const { return m_tables; }

    // Rows held, counted from the block's top; the rows below them (up to the block's size) are
    // empty.
    std::uint32_t storedRows() const { return std::uint32_t(m_rowStart.size()) - 1; }
    // The cells of stored row i, with columns counted from the block's left edge.
    std::span<const Cell> rowCells(std::uint32_t i) const
    {
        return {m_cells.data() + m_rowStart[i], m_cells.data() + m_rowStart[i + 1]};
    }
    // Formula cells of the buffer index these texts, except members of a shared formula.
    const std::vector<std::string>& formulas() const { return m_formulas; }
    // A formula several cells of the block share (cells with Cell::kSharedFormula index these):
    // the text as it reads at the top-left of `box`, the cells it covers relative to the block.
    // Every member's own text is that one moved by the member's distance from there.
    struct SharedFormula {
        std::string text;
        CellRect box;
    };
    const std::vector<SharedFormula>& sharedFormulas() const { return m_shared; }
    // The text of formula cell `c` of stored row i, shared or not.
    std::string formulaText(const Cell& c, std::uint32_t i) const;
    // Merged areas lying wholly inside the block, relative to its top-left cell.
    const std::vector<CellRect>& merges() const { return m_merges; }
    // Hyperlinks touching the block, clipped to it, relative to its top-left cell.
    const std::vector<Hyperlink>& hyperlinks() const { return m_hyperlinks; }
    // Notes inside the block, relative to its top-left cell.
    const std::vector<Comment>& comments() const { return m_comments; }
    // Conditional formats and validations touching the block, cut as conditionalFormatsIn does.
    const std::vector<ConditionalFormat>& conditionalFormats() const { return m_conditionalFormats; }
    const std::vector<DataValidation>& dataValidations() const { return m_dataValidations; }
    // Array formula blocks lying wholly inside the block, relative to its top-left cell; the
    // anchors of blocks it cuts hold their values (cutArrayAnchor).
    const std::vector<CellRect>& arrays() const { return m_arrays; }

private:
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
    static constexpr std::size_t kNoCell = std::size_t(-1);
    // The last formula cell taken in a column of the block.
    struct Above {
        RowIndex row = 0;
        std::size_t cell = kNoCell;       // position in m_cells
        std::uint32_t group = kNoGroup;   // the buffer's group it belongs to
        std::string text;
    };
    void takeFormula(Cell& c, RowIndex i, const std::string& text, GridLimits grid,
                     std::unordered_map<ColIndex, Above>& above, std::vector<std::uint32_t>& sourceGroup);
    void takeSharedTexts(const Worksheet& sheet, const std::vector<std::uint32_t>& sourceGroup);

    static constexpr std::size_t kKeptCells = std::size_t(1) << 20;

    bool m_full = false;
    CellRect m_rect;
    std::uint64_t m_book = 0;
    const SharedTables* m_tables = nullptr;
    std::vector<Cell> m_cells;
    std::vector<std::uint32_t> m_rowStart{0};
    std::vector<std::string> m_formulas;
    std::vector<SharedFormula> m_shared;
    std::vector<CellRect> m_merges;
    std::vector<Hyperlink> m_hyperlinks;
    std::vector<Comment> m_comments;
    std::vector<ConditionalFormat> m_conditionalFormats;
    std::vector<DataValidation> m_dataValidations;
    std::vector<CellRect> m_arrays;
};

} // namespace sheet
