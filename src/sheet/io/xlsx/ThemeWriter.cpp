/*
 * Collects the theme colours that styles bring from their source files and writes a theme part
 * around them. take() lets the first resolved colour for each slot set that slot and marks it
 * taken. fits() then tells whether a colour agrees with its slot. xml() writes the twelve slots in
 * scheme element order with a fixed font and format scheme. Every take() call must come before any
 * fits() or xml() call for their answers to be final.
 */
#include "sheet/io/xlsx/ThemeWriter.h"

#include "sheet/io/xlsx/XmlOut.h"

#include <cstdio>

namespace sheet::io::xlsx {

namespace {

// A colour as the reader resolved it against its file's theme: alpha set.
bool resolved(const Color& c)
{
    // Zero alpha means the colour carries no resolved RGB, so it has nothing to disagree with a
    // slot about.
    return (c.argb >> 24) != 0;
}

void writeSchemeColor(XmlOut& x, const char* slot, std::uint32_t rgb)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char hex[6];
    for (int i = 0; i < 6; ++i)
        hex[i] = kHex[(rgb >> (20 - 4 * i)) & 15];
    x.raw("<a:").raw(slot).raw("><a:srgbClr val=\"").raw(std::string_view(hex, 6)).raw("\"/></a:").raw(slot).raw(">");
}

} // namespace

void ThemeWriter::take(const Color& c)
{
    // Only the first resolved colour for each slot counts. A later one with another RGB leaves the
    // slot unchanged, and fits() then reports false for it.
    if (c.kind != Color::Kind::Theme || c.theme >= m_colors.size() || !resolved(c) || m_taken[c.theme])
        return;
    m_taken[c.theme] = true;
    // The alpha is dropped, so the slot holds 0xRRGGBB as it is written.
    m_colors[c.theme] = c.argb & 0xFFFFFF;
}

bool ThemeWriter::fits(const Color& c) const
{
    // An unresolved theme colour fits any slot in range; a resolved one fits only when its RGB
    // equals the slot's.
    return c.kind == Color::Kind::Theme && c.theme < m_colors.size()
        && (!resolved(c) || (c.argb & 0xFFFFFF) == m_colors[c.theme]);
}

std::string ThemeWriter::xml() const
{
    XmlOut x;
    x.raw("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
          "<a:themeElements><a:clrScheme name=\"Office\">");
    // Cells number the slots with the light and dark pairs swapped.
    writeSchemeColor(x, "dk1", m_colors[1]);
    writeSchemeColor(x, "lt1", m_colors[0]);
    writeSchemeColor(x, "dk2", m_colors[3]);
    writeSchemeColor(x, "lt2", m_colors[2]);
    const char* const accents[] = {"accent1", "accent2", "accent3", "accent4", "accent5", "accent6"};
    for (int i = 0; i < 6; ++i)
        writeSchemeColor(x, accents[i], m_colors[std::size_t(4 + i)]);
    writeSchemeColor(x, "hlink", m_colors[10]);
    writeSchemeColor(x, "folHlink", m_colors[11]);
    x.raw("</a:clrScheme><a:fontScheme name=\"Office\">"
          "<a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
          "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
          "</a:fontScheme><a:fmtScheme name=\"Office\"><a:fillStyleLst>");
    // Each list gets three entries, the number the format scheme's style lists need.
    const char* const solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    for (int i = 0; i < 3; ++i)
        x.raw(solid);
    x.raw("</a:fillStyleLst><a:lnStyleLst>");
    // Line widths are in EMU, 12700 per point: 9525 is 0.75 pt, 25400 is 2 pt and 38100 is 3 pt.
    for (const char* w : {"9525", "25400", "38100"})
        x.raw("<a:ln w=\"").raw(w).raw("\">").raw(solid).raw("</a:ln>");
    x.raw("</a:lnStyleLst><a:effectStyleLst>");
    for (int i = 0; i < 3; ++i)
        x.raw("<a:effectStyle><a:effectLst/></a:effectStyle>");
    x.raw("</a:effectStyleLst><a:bgFillStyleLst>");
    for (int i = 0; i < 3; ++i)
        x.raw(solid);
    x.raw("</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
    return x.take();
}

} // namespace sheet::io::xlsx
