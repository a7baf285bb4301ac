#pragma once

#include <cstdint>
#include <vector>

namespace sheet {

class Workbook;
struct SharedTables;

// Maps the ids of one set of tables (cell texts, formats) onto another: each text is interned
// and each format built anew in the other tables the first time it is asked for, then cached, so
// a source's formats are mapped once however many cells use them.
class TableRemap {
public:
    TableRemap(const SharedTables& from, SharedTables& to);

    std::uint32_t string(std::uint32_t id);
    std::uint32_t style(std::uint32_t id);

    // Moves `book`, read into tables of its own, over to `to`: every text and format id it holds
    // is mapped, in sheet, row and column order, and the book then uses `to`. The order makes the
    // tables that receive it independent of when and on which thread the book was read.
    static void moveBook(Workbook& book, SharedTables& to);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t font(std::uint32_t id);
    std::uint32_t fill(std::uint32_t id);
    std::uint32_t border(std::uint32_t id);
    std::uint32_t numFmt(std::uint32_t id);

    const SharedTables& m_from;
    SharedTables& m_to;
    std::vector<std::uint32_t> m_strings, m_styles, m_fonts, m_fills, m_borders, m_numFmts;
};

} // namespace sheet
