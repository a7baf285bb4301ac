/*
 * Turns the interned styles of a StyleTable into libxlsxwriter formats on demand. format() checks
 * the id and caches the result, and make() creates a workbook format and fills it through the
 * apply helpers. Each helper calls a setter only for values that differ from the default or fall
 * in the range it accepts, so other model values are dropped rather than passed on. Colours go
 * through resolveColor and then lxwColor so that black survives. Style 0 and any style equal to
 * Style{} get no format, and the workbook owns every format made.
 */
#include "sheet/io/xlsx/XlsxFormats.h"

#include "sheet/io/xlsx/ColorPalette.h"
#include "sheet/model/BuiltinNumberFormats.h"

#include <xlsxwriter.h>

namespace sheet::io::xlsx {

namespace {

// libxlsxwriter takes 0 to mean "no colour", so black has a value of its own.
std::optional<lxw_color_t> lxwColor(const Color& c)
{
    // An unresolvable colour gives nullopt, so no setter is called and libxlsxwriter keeps its own
    // default.
    const auto rgb = resolveColor(c);
    if (!rgb)
        return std::nullopt;
    return *rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(*rgb);
}

void applyFont(lxw_format* f, const Font& font)
{
    // Calibri at 11 pt is taken as the library default, so setting either would add nothing; an
    // empty name is skipped as well.
    if (font.name != "Calibri" && !font.name.empty())
        format_set_font_name(f, font.name.c_str());
    if (font.size != 11.0)
        format_set_font_size(f, font.size);
    if (font.bold)
        format_set_bold(f);
    if (font.italic)
        format_set_italic(f);
    if (font.strike)
        format_set_font_strikeout(f);
    // Only underline kinds 1 to 4 are passed on; 0 and anything larger leave the text without
    // underline.
    if (font.underline >= 1 && font.underline <= 4)
        format_set_underline(f, font.underline);
    if (font.vertAlign == 1)
        format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
    else if (font.vertAlign == 2)
        format_set_font_script(f, LXW_FONT_SUBSCRIPT);
    if (auto color = lxwColor(font.color))
        format_set_font_color(f, *color);
    // A negative family or charset means unset here.
    if (font.family >= 0)
        format_set_font_family(f, std::uint8_t(font.family));
    if (font.charset >= 0)
        format_set_font_charset(f, std::uint8_t(font.charset));
}

void applyFill(lxw_format* f, const Fill& fill)
{
    // Pattern 0 and values past 18 set nothing at all, colours included, so a fill with colours
    // but no pattern is dropped.
    if (fill.pattern == 0 || fill.pattern > 18)
        return;
    format_set_pattern(f, fill.pattern);
    const auto fg = lxwColor(fill.fg);
    const auto bg = lxwColor(fill.bg);
    // libxlsxwriter swaps the two colours of a solid fill when both are given (a user-facing
    // convenience); hand them over swapped so the file gets them as they were.
    if (fill.pattern == 1 && fg && bg) {
        format_set_fg_color(f, *bg);
        format_set_bg_color(f, *fg);
        return;
    }
    if (fg)
        format_set_fg_color(f, *fg);
    if (bg)
        format_set_bg_color(f, *bg);
}

void applyBorder(lxw_format* f, const Border& b)
{
    struct Side {
        const BorderLine& line;
        void (*style)(lxw_format*, std::uint8_t);
        void (*color)(lxw_format*, lxw_color_t);
    };
    const Side sides[] = {
        {b.left, format_set_left, format_set_left_color},
        {b.right, format_set_right, format_set_right_color},
        {b.top, format_set_top, format_set_top_color},
        {b.bottom, format_set_bottom, format_set_bottom_color},
    };
    for (const Side& side : sides) {
        // Only line styles 1 to 13 are passed on; 0 or a larger value skips both the style and the
        // colour of that side.
        if (side.line.style == 0 || side.line.style > 13)
            continue;
        side.style(f, side.line.style);
        if (auto color = lxwColor(side.line.color))
            side.color(f, *color);
    }
    // A diagonal needs at least one direction flag and a style in 1..13. Both flags give UP_DOWN,
    // and diagonalUp alone gives UP.
    if ((b.diagonalUp || b.diagonalDown) && b.diagonal.style != 0 && b.diagonal.style <= 13) {
        format_set_diag_type(f, std::uint8_t(b.diagonalUp && b.diagonalDown ? LXW_DIAGONAL_BORDER_UP_DOWN
                                             : b.diagonalUp                  ? LXW_DIAGONAL_BORDER_UP
                                                                             : LXW_DIAGONAL_BORDER_DOWN));
        format_set_diag_border(f, b.diagonal.style);
        if (auto color = lxwColor(b.diagonal.color))
            format_set_diag_color(f, *color);
    }
}

void applyAlignment(lxw_format* f, const Alignment& a)
{
    if (a.horizontal >= 1 && a.horizontal <= 7)
        format_set_align(f, a.horizontal);  // same order as LXW_ALIGN_LEFT ... LXW_ALIGN_DISTRIBUTED
    static constexpr std::uint8_t kVertical[] = {LXW_ALIGN_VERTICAL_BOTTOM, LXW_ALIGN_VERTICAL_CENTER,
                                                 LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_JUSTIFY,
                                                 LXW_ALIGN_VERTICAL_DISTRIBUTED};
    if (a.vertical >= 1 && a.vertical <= 4)
        format_set_align(f, kVertical[a.vertical]);
    if (a.wrap)
        format_set_text_wrap(f);
    if (a.shrink)
        format_set_shrink(f);
    if (a.indent)
        format_set_indent(f, a.indent);
    // 255 means stacked text, and 1 to 90 pass unchanged. 91 to 180 count downward angles and
    // become negative: 135 gives 90 - 135 = -45. 0 and any other value set nothing.
    if (a.rotation == 255)
        format_set_rotation(f, 270);  // stacked text
    else if (a.rotation >= 1 && a.rotation <= 90)
        format_set_rotation(f, a.rotation);
    else if (a.rotation > 90 && a.rotation <= 180)
        format_set_rotation(f, std::int16_t(90 - int(a.rotation)));
    if (a.readingOrder)
        format_set_reading_order(f, a.readingOrder);
}

} // namespace

// Both vectors are sized to the style count at construction, so format() indexes them without
// growing; a style added to the table later falls outside and gets no format.
XlsxFormats::XlsxFormats(lxw_workbook* workbook, const StyleTable& table)
    : m_workbook(workbook), m_table(table), m_formats(table.styleCount(), nullptr), m_made(table.styleCount(), 0)
{
}

lxw_format* XlsxFormats::format(std::uint32_t styleId)
{
    // Style 0 and ids past the sized range both give nullptr, meaning no format.
    if (styleId == 0 || styleId >= m_formats.size())
        return nullptr;
    // m_made tells "not built yet" apart from "built and null", so a style whose make() returned
    // nullptr is not rebuilt on every request.
    if (!m_made[styleId]) {
        m_formats[styleId] = make(m_table.style(styleId));
        m_made[styleId] = 1;
    }
    return m_formats[styleId];
}

lxw_format* XlsxFormats::make(const Style& style)
{
    // A style equal to the default needs no format of its own.
    if (style == Style{})
        return nullptr;
    lxw_format* f = workbook_add_format(m_workbook);
    if (!f)
        return nullptr;
    const std::string& code = m_table.numFmt(style.numFmt);
    // Number format 0 and the code "General" keep the default. Otherwise a code that maps to a
    // built-in id is written as that index, and any other code as a custom format string.
    if (style.numFmt != 0 && code != "General") {
        const int builtin = portableBuiltinNumberFormatId(code, FormatSpelling::Xlsx);
        if (builtin >= 0)
            format_set_num_format_index(f, std::uint8_t(builtin));
        else
            format_set_num_format(f, code.c_str());
    }
    applyFont(f, m_table.font(style.font));
    applyFill(f, m_table.fill(style.fill));
    applyBorder(f, m_table.border(style.border));
    applyAlignment(f, style.alignment);
    // Locked is the default, so only unlocking needs a call.
    if (!style.locked)
        format_set_unlocked(f);
    if (style.hidden)
        format_set_hidden(f);
    return f;
}

} // namespace sheet::io::xlsx
