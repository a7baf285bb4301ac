/*
 * Carries cell texts and formats from one SharedTables into another on demand. Each lookup checks
 * a per-kind vector indexed by source id and interns into the target only on the first request.
 * style maps a style's number format, font, fill and border ids through those caches before
 * interning it, so target styles refer only to target ids. moveBook drives this over one workbook
 * and then repoints the book at the target.
 */
#include "sheet/engine/TableRemap.h"

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

namespace sheet {

namespace {

// The cached id for `id`, made by `make` the first time.
template <class Make>
std::uint32_t cached(std::vector<std::uint32_t>& cache, std::uint32_t id, std::uint32_t none, Make&& make)
{
    // Slots added by the resize hold `none`, which marks an id as not yet mapped. The font, fill,
    // border and number-format caches start empty and grow here.
    if (id >= cache.size())
        cache.resize(std::size_t(id) + 1, none);
    if (cache[id] == none)
        cache[id] = make();
    return cache[id];
}

} // namespace

TableRemap::TableRemap(const SharedTables& from, SharedTables& to)
    : m_from(from), m_to(to), m_strings(from.strings.size(), kNone), m_styles(from.styles.styleCount(), kNone)
{
}

std::uint32_t TableRemap::string(std::uint32_t id)
{
    return cached(m_strings, id, kNone, [&] { return m_to.strings.intern(m_from.strings.text(id)); });
}

std::uint32_t TableRemap::font(std::uint32_t id)
{
    return cached(m_fonts, id, kNone, [&] { return m_to.styles.internFont(m_from.styles.font(id)); });
}

std::uint32_t TableRemap::fill(std::uint32_t id)
{
    return cached(m_fills, id, kNone, [&] { return m_to.styles.internFill(m_from.styles.fill(id)); });
}

std::uint32_t TableRemap::border(std::uint32_t id)
{
    return cached(m_borders, id, kNone, [&] { return m_to.styles.internBorder(m_from.styles.border(id)); });
}

std::uint32_t TableRemap::numFmt(std::uint32_t id)
{
    return cached(m_numFmts, id, kNone, [&] { return m_to.styles.internNumFmt(m_from.styles.numFmt(id)); });
}

std::uint32_t TableRemap::style(std::uint32_t id)
{
    return cached(m_styles, id, kNone, [&] {
        Style s = m_from.styles.style(id);
        s.numFmt = numFmt(s.numFmt);
        s.font = font(s.font);
        s.fill = fill(s.fill);
        s.border = border(s.border);
        return m_to.styles.intern(s);
    });
}

void TableRemap::moveBook(Workbook& book, SharedTables& to)
{
    if (&book.tables() == &to)
        return;
    book.settle();
    TableRemap map(book.tables(), to);
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        Worksheet& ws = book.sheet(s);
        for (auto& [col, info] : ws.m_columns)
            info.style = map.style(info.style);
        for (auto& entry : ws.m_rows.entries()) {
            RowData& row = entry.data;
            row.style = map.style(row.style);
            for (Cell& c : row.cells) {
                c.style = map.style(c.style);
                // Only a string cell, or a formula whose cached result is a string, holds a string
                // id in v.string; other cells keep their values as they are.
                if (c.type == CellType::String || (c.type == CellType::Formula && c.cachedType == CellType::String))
                    c.v.string = map.string(c.v.string);
            }
        }
    }
    // The book switches tables only after every id in it has been rewritten.
    book.m_tables = &to;
}

} // namespace sheet
