/*
 * Builds the styles part of an xlsx package from the styles that sheets ask for. The constructor
 * registers style 0 so that it always gets cell format 0, and addXf hands out cell format indices
 * in first-request order. xml() then walks those styles in that order and numbers their fonts,
 * fills and borders by first use, after the fixed defaults. It maps number formats to built-in
 * ids, or to custom ids from 164. It offers every colour in use to the ThemeWriter before writing
 * any, so that fits() sees final slots, and it writes the sections ending with the differential
 * formats.
 */
#include "sheet/io/xlsx/StylesWriter.h"

#include "sheet/io/xlsx/ColorPalette.h"
#include "sheet/io/xlsx/StyleNames.h"
#include "sheet/io/xlsx/ThemeWriter.h"
#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/BuiltinNumberFormats.h"

#include <map>

namespace sheet::io::xlsx {

namespace {

// Custom number formats are numbered upward from here. The differential formats continue after the
// last custom id that xml() hands out.
constexpr std::uint32_t kFirstCustomNumFmt = 164;

template <std::size_t N>
const char* nameOf(std::uint8_t value, const char* const (&names)[N])
{
    // An out-of-range value falls back to the first name, so a value with no name writes the
    // table's first entry instead of reading past the array.
    return value < N ? names[value] : names[0];
}

void writeRgb(XmlOut& x, std::uint32_t argb)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char rgb[8];
    // Writes eight uppercase hex digits, most significant nibble first. For example, 0xFF336699 at
    // i = 0 shifts by 28 and gives 'F', and the whole value gives "FF336699".
    for (int i = 0; i < 8; ++i)
        rgb[i] = kHex[(argb >> (28 - 4 * i)) & 15];
    x.attr("rgb", std::string_view(rgb, 8));
}

void writeColorAttrs(XmlOut& x, const Color& c, const ThemeWriter& theme)
{
    // A theme colour whose slot this theme holds differently goes out as the RGB it shows, with
    // full alpha, and the early return writes no tint. If resolveColor yields nothing, the colour
    // falls through and keeps its theme index.
    if (c.kind == Color::Kind::Theme && !theme.fits(c)) {
        if (const auto shown = resolveColor(c)) {
            writeRgb(x, 0xFF000000u | *shown);
            return;
        }
    }
    switch (c.kind) {
    case Color::Kind::Auto:
        x.raw(" auto=\"1\"");
        return;
    case Color::Kind::Rgb:
        writeRgb(x, c.argb);
        break;
    case Color::Kind::Theme:
        x.attr("theme", c.theme);
        break;
    case Color::Kind::Indexed:
        x.attr("indexed", c.indexed);
        break;
    }
    // A zero tint means untinted, so the attribute is left out.
    if (c.tint != 0)
        x.attrNumber("tint", c.tint);
}

// <color .../> and the like; nothing for an automatic colour where leaving it out says the same.
void writeColor(XmlOut& x, const char* element, const Color& c, const ThemeWriter& theme)
{
    if (c.kind == Color::Kind::Auto)
        return;
    x.raw("<").raw(element);
    writeColorAttrs(x, c, theme);
    x.raw("/>");
}

void writeFont(XmlOut& x, const Font& f, const ThemeWriter& theme)
{
    x.raw("<font>");
    if (f.bold) x.raw("<b/>");
    if (f.italic) x.raw("<i/>");
    if (f.strike) x.raw("<strike/>");
    // Underline and vertAlign are zero when off; only nonzero values are looked up in their name
    // tables.
    if (f.underline) x.raw("<u").attr("val", nameOf(f.underline, kUnderline)).raw("/>");
    if (f.vertAlign) x.raw("<vertAlign").attr("val", nameOf(f.vertAlign, kVertAlign)).raw("/>");
    x.raw("<sz").attrNumber("val", f.size).raw("/>");
    writeColor(x, "color", f.color, theme);
    x.raw("<name").attr("val", f.name).raw("/>");
    // Negative family or charset means unset, and nothing is written for it.
    if (f.family >= 0) x.raw("<family").attr("val", std::uint64_t(f.family)).raw("/>");
    if (f.charset >= 0) x.raw("<charset").attr("val", std::uint64_t(f.charset)).raw("/>");
    x.raw("</font>");
}

void writeFill(XmlOut& x, const Fill& f, const ThemeWriter& theme)
{
    x.raw("<fill><patternFill").attr("patternType", nameOf(f.pattern, kPatterns));
    // When both colours are automatic, writeColor would add nothing, so patternFill is closed as
    // an empty element.
    if (f.fg.kind == Color::Kind::Auto && f.bg.kind == Color::Kind::Auto) {
        x.raw("/></fill>");
        return;
    }
    x.raw(">");
    writeColor(x, "fgColor", f.fg, theme);
    writeColor(x, "bgColor", f.bg, theme);
    x.raw("</patternFill></fill>");
}

void writeBorderLine(XmlOut& x, const char* side, const BorderLine& line, const ThemeWriter& theme)
{
    x.raw("<").raw(side);
    // Style 0 means no line, but the side is still written as an empty element.
    if (line.style == 0) {
        x.raw("/>");
        return;
    }
    x.attr("style", nameOf(line.style, kBorderStyles)).raw(">");
    writeColor(x, "color", line.color, theme);
    x.raw("</").raw(side).raw(">");
}

void writeBorder(XmlOut& x, const Border& b, const ThemeWriter& theme)
{
    x.raw("<border");
    if (b.diagonalUp) x.raw(" diagonalUp=\"1\"");
    if (b.diagonalDown) x.raw(" diagonalDown=\"1\"");
    x.raw(">");
    // The sides are written in the order the spreadsheetml schema sequences them inside a border.
    writeBorderLine(x, "left", b.left, theme);
    writeBorderLine(x, "right", b.right, theme);
    writeBorderLine(x, "top", b.top, theme);
    writeBorderLine(x, "bottom", b.bottom, theme);
    writeBorderLine(x, "diagonal", b.diagonal, theme);
    x.raw("</border>");
}

void writeAlignment(XmlOut& x, const Alignment& a)
{
    x.raw("<alignment");
    // Each attribute is written only when it is set, so xml() calls this only when the alignment
    // differs from a default Style's.
    if (a.horizontal) x.attr("horizontal", nameOf(a.horizontal, kHorizontal));
    if (a.vertical) x.attr("vertical", nameOf(a.vertical, kVertical));
    if (a.wrap) x.raw(" wrapText=\"1\"");
    if (a.shrink) x.raw(" shrinkToFit=\"1\"");
    if (a.indent) x.attr("indent", a.indent);
    if (a.rotation) x.attr("textRotation", a.rotation);
    if (a.readingOrder) x.attr("readingOrder", a.readingOrder);
    x.raw("/>");
}

// Numbers the parts of the used styles in first-use order, part 0 being the default of each.
class PartIndex {
public:
    // The initial ids take indices 0, 1, … in the order given. This reserves the default parts
    // before any style is seen.
    explicit PartIndex(std::vector<std::uint32_t> initial) : m_ids(std::move(initial))
    {
        for (std::uint32_t i = 0; i < m_ids.size(); ++i)
            m_index.emplace(m_ids[i], i);
    }
    std::uint32_t operator()(std::uint32_t id)
    {
        // A single emplace both looks up and inserts. A new id gets the current count and is
        // appended. A known id keeps its first index. For example, with fills({0, 1}), fills(5)
        // returns 2 and a later fills(1) returns 1.
        auto [it, added] = m_index.emplace(id, std::uint32_t(m_ids.size()));
        if (added)
            m_ids.push_back(id);
        return it->second;
    }
    const std::vector<std::uint32_t>& ids() const { return m_ids; }

private:
    std::vector<std::uint32_t> m_ids;
    std::map<std::uint32_t, std::uint32_t> m_index;
};

} // namespace

// m_xfOfStyle has one slot per style, where kNone means no cell format yet. Registering style 0
// first gives the default style cell format 0.
StylesWriter::StylesWriter(const StyleTable& table) : m_table(table), m_xfOfStyle(table.styleCount(), kNone)
{
    addXf(0);
}

std::uint32_t StylesWriter::addXf(std::uint32_t styleId)
{
    // An unknown style id is treated as the default style, so it shares cell format 0 instead of
    // indexing past the table.
    if (styleId >= m_table.styleCount())
        styleId = 0;
    if (m_xfOfStyle[styleId] == kNone) {
        // The new index is the number of formats so far. m_styles keeps the reverse map, which
        // xml() walks in index order.
        m_xfOfStyle[styleId] = std::uint32_t(m_styles.size());
        m_styles.push_back(styleId);
    }
    return m_xfOfStyle[styleId];
}

std::string StylesWriter::xml(ThemeWriter& theme) const
{
    PartIndex fonts({0}), fills({0, 1}), borders({0});  // fill 1 is gray125, which must stay second
    std::map<std::uint32_t, std::uint32_t> customFormats;  // number format id -> file id
    // An Xf holds file ids, meaning positions in the written lists, not the model's part ids.
    struct Xf {
        std::uint32_t numFmt, font, fill, border;
        const Style* style;
    };
    std::vector<Xf> xfs;
    for (const std::uint32_t id : m_styles) {
        const Style& s = m_table.style(id);
        // The part indexes are called in cell-format order, so fonts, fills and borders get file
        // ids in first-use order.
        Xf xf{0, fonts(s.font), fills(s.fill), borders(s.border), &s};
        const std::string& code = m_table.numFmt(s.numFmt);
        // Format 0 or a "General" code stays at built-in id 0 and gets no apply flag.
        if (s.numFmt != 0 && code != "General") {
            // A code that matches a built-in format uses that built-in id and needs no numFmt
            // element.
            const int builtin = portableBuiltinNumberFormatId(code, FormatSpelling::Xlsx);
            if (builtin >= 0) {
                xf.numFmt = std::uint32_t(builtin);
            } else {
                // The map is keyed by model format id, so a format seen before keeps its id. A new
                // one gets 164 plus the count so far; for example, the first two custom formats
                // get 164 and 165.
                auto it = customFormats.emplace(s.numFmt, kFirstCustomNumFmt + std::uint32_t(customFormats.size())).first;
                xf.numFmt = it->second;
            }
        }
        xfs.push_back(xf);
    }

    // Every colour is offered before anything is written, because writeColorAttrs asks
    // theme.fits(), and that answer depends on which colour claimed each slot first. The order of
    // offers is fonts, then fills, then borders.
    for (const std::uint32_t id : fonts.ids())
        theme.take(m_table.font(id).color);
    for (const std::uint32_t id : fills.ids()) {
        theme.take(m_table.fill(id).fg);
        theme.take(m_table.fill(id).bg);
    }
    for (const std::uint32_t id : borders.ids()) {
        const Border& b = m_table.border(id);
        for (const BorderLine* line : {&b.left, &b.right, &b.top, &b.bottom, &b.diagonal})
            theme.take(line->color);
    }

    XmlOut x;
    x.raw("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    // The numFmts section is left out when every format is built-in.
    if (!customFormats.empty()) {
        x.raw("<numFmts").attr("count", customFormats.size()).raw(">");
        // The entries come out in model format id order, which need not be file id order.
        for (const auto& [id, fileId] : customFormats)
            x.raw("<numFmt").attr("numFmtId", fileId).attr("formatCode", m_table.numFmt(id)).raw("/>");
        x.raw("</numFmts>");
    }
    x.raw("<fonts").attr("count", fonts.ids().size()).raw(">");
    for (const std::uint32_t id : fonts.ids())
        writeFont(x, m_table.font(id), theme);
    x.raw("</fonts><fills").attr("count", fills.ids().size()).raw(">");
    for (const std::uint32_t id : fills.ids())
        writeFill(x, m_table.fill(id), theme);
    x.raw("</fills><borders").attr("count", borders.ids().size()).raw(">");
    for (const std::uint32_t id : borders.ids())
        writeBorder(x, m_table.border(id), theme);
    x.raw("</borders>");
    // A single master format is referenced by every cell format through xfId 0. It goes with the
    // single Normal cell style written after cellXfs.
    x.raw("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    x.raw("<cellXfs").attr("count", xfs.size()).raw(">");
    // A default-constructed Style is the baseline: alignment and protection are written only where
    // a style differs from it.
    const Style plain;
    for (const Xf& xf : xfs) {
        const Style& s = *xf.style;
        x.raw("<xf").attr("numFmtId", xf.numFmt).attr("fontId", xf.font).attr("fillId", xf.fill);
        x.attr("borderId", xf.border).raw(" xfId=\"0\"");
        // Each apply flag is set for a nonzero id, meaning a part other than the default at index
        // 0.
        if (xf.numFmt) x.raw(" applyNumberFormat=\"1\"");
        if (xf.font) x.raw(" applyFont=\"1\"");
        if (xf.fill) x.raw(" applyFill=\"1\"");
        if (xf.border) x.raw(" applyBorder=\"1\"");
        const bool aligned = !(s.alignment == plain.alignment);
        const bool protectedDiffers = s.locked != plain.locked || s.hidden != plain.hidden;
        if (aligned) x.raw(" applyAlignment=\"1\"");
        if (protectedDiffers) x.raw(" applyProtection=\"1\"");
        if (!aligned && !protectedDiffers) {
            x.raw("/>");
            continue;
        }
        x.raw(">");
        if (aligned)
            writeAlignment(x, s.alignment);
        if (protectedDiffers) {
            x.raw("<protection");
            // Only values that differ from the protection element's defaults are written: locked
            // only when false, hidden only when true.
            if (!s.locked) x.raw(" locked=\"0\"");
            if (s.hidden) x.raw(" hidden=\"1\"");
            x.raw("/>");
        }
        x.raw("</xf>");
    }
    x.raw("</cellXfs>");
    x.raw("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
    // The differential formats go into the same buffer, with number format ids starting after the
    // last custom one so that no id collides. For example, with three custom formats they start at
    // 167.
    m_dxfs.write(x.buffer(), kFirstCustomNumFmt + std::uint32_t(customFormats.size()));
    x.raw("</styleSheet>");
    return x.take();
}

} // namespace sheet::io::xlsx
