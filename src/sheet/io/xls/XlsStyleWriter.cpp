/*
 * Turns the application's styles into the FONT, FORMAT, XF, STYLE and PALETTE records of a BIFF8
 * workbook. Callers register every style with use(), call prepare() once, then ask xfOf for XF
 * indexes and call the write functions. prepare() requests every colour from the palette before
 * assigning slots. It then gives each used style an XF index from 16 on, in order of first use,
 * and registers its font and number format, which fontIndex and formatIndex number and share. Past
 * 4000 cell XFs, a style falls back to one of up to 50 XFs that carry only a number format, and
 * after those to the default XF 15.
 */
#include "sheet/io/xls/XlsStyleWriter.h"

#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"
#include "sheet/model/BuiltinNumberFormats.h"
#include "sheet/model/Style.h"

#include <algorithm>
#include <cmath>

namespace sheet::io::xls {

namespace {

// These are the fallback indexes passed to indexFor: one for fonts, one for border lines and
// pattern foregrounds, and one for pattern backgrounds.
constexpr std::uint16_t kAutoFont = 0x7FFF;
constexpr std::uint16_t kAutoLine = 64;
constexpr std::uint16_t kAutoPatternBack = 65;

// Vertical alignment counts from the top in the file, from the bottom in the model.
std::uint8_t fileVertical(std::uint8_t v)
{
    // The table is its own inverse and matches the reader's: model 0 becomes file 2, and file 2
    // becomes model 0. Values out of range become 2.
    static const std::uint8_t kMap[] = {2, 1, 0, 3, 4};
    return v < 5 ? kMap[v] : 2;
}

void putFont(std::vector<std::uint8_t>& out, const Font& f, std::uint16_t color)
{
    // The size is stored times 20, rounded and clamped to 20..8180; 11 points gives 220.
    le::put16(out, std::uint16_t(std::clamp(std::lround(f.size * 20), 20L, 8180L)));
    // Bit 0 repeats the bold weight, as Excel writes it and older readers look for it.
    le::put16(out, std::uint16_t((f.bold ? 0x0001 : 0) | (f.italic ? 0x0002 : 0) | (f.strike ? 0x0008 : 0)));
    le::put16(out, color);
    le::put16(out, f.bold ? 700 : 400);
    le::put16(out, f.vertAlign <= 2 ? f.vertAlign : 0);
    // This inverts the reader's mapping: model values 1-4 become 0x01, 0x02, 0x21 and 0x22, and
    // any other value means no underline.
    static const std::uint8_t kUnderline[] = {0x00, 0x01, 0x02, 0x21, 0x22};
    out.push_back(f.underline < 5 ? kUnderline[f.underline] : 0);
    out.push_back(std::uint8_t(f.family >= 0 ? f.family : 0));
    // A family or charset of -1 is written as 0 or 1, which the reader turns back into -1.
    out.push_back(std::uint8_t(f.charset >= 0 ? f.charset : 1));
    out.push_back(0);
    // Font names have at most 31 characters.
    BiffString name(f.name.empty() ? std::string("Arial") : f.name);
    // An empty model name is written as Arial. A longer name loses its tail units.
    if (name.units.size() > 31)
        name.units.resize(31);
    out.push_back(std::uint8_t(name.units.size()));
    out.push_back(name.wide ? 1 : 0);
    name.appendChars(out, 0, name.units.size());
}

} // namespace

void XlsStyleWriter::use(std::uint32_t style)
{
    // Style 0 always maps to XF 15 and needs no record of its own. Repeated calls register a style
    // only once, which keeps the order of first use.
    if (style == 0 || m_xf.count(style))
        return;
    // The 0 is a placeholder until prepare() assigns the real index.
    m_xf.emplace(style, 0);
    m_used.push_back(style);
}

void XlsStyleWriter::prepare()
{
    // Every colour is requested before assignSlots, so indexFor can find each one while the
    // records are written.
    for (std::uint32_t id : m_used) {
        const Style& s = m_styles.style(id);
        m_palette.request(m_styles.font(s.font).color);
        const Fill& fill = m_styles.fill(s.fill);
        if (fill.pattern) {
            m_palette.request(fill.fg);
            m_palette.request(fill.bg);
        }
        const Border& b = m_styles.border(s.border);
        for (const BorderLine* l : {&b.left, &b.right, &b.top, &b.bottom, &b.diagonal})
            if (l->style)
                m_palette.request(l->color);
    }
    m_palette.assignSlots();

    // Fonts 0-3 are the default font plain, bold, italic and bold italic.
    m_fonts.assign(4, 0);
    // Model font 0 is the default font, written as record 0, so fontIndex numbers new fonts from
    // position 4.
    m_fontIndex[0] = 0;

    for (std::uint32_t id : m_used) {
        Style s = m_styles.style(id);
        // Each kept style gets the next XF index: the first used style gets 16, and the 4000th
        // gets 4015.
        if (m_xfStyles.size() < kMaxCellXfs) {
            m_xf[id] = std::uint16_t(16 + m_xfStyles.size());
            m_xfStyles.push_back(id);
            fontIndex(s.font);
            formatIndex(s.numFmt);
            continue;
        }
        // Too many distinct formats for the file: keep at least the number format.
        auto it = m_numFmtOnlyXf.find(s.numFmt);
        // Fallback XFs are shared by number format and numbered after all the cell XFs, so the
        // first one gets 16 + 4000 = 4016. Once 50 exist, any new format maps to XF 15.
        if (it == m_numFmtOnlyXf.end() && m_numFmtOnlyXf.size() < 50) {
            const auto index = std::uint16_t(16 + m_xfStyles.size() + m_numFmtOnlyXf.size());
            it = m_numFmtOnlyXf.emplace(s.numFmt, index).first;
            formatIndex(s.numFmt);
        }
        // A style with no slot of its own uses the default XF 15 and loses its number format as
        // well.
        m_xf[id] = it == m_numFmtOnlyXf.end() ? 15 : it->second;
    }
}

std::uint16_t XlsStyleWriter::xfOf(std::uint32_t style) const
{
    if (style == 0)
        return 15;
    const auto it = m_xf.find(style);
    return it == m_xf.end() ? 15 : it->second;
}

std::uint16_t XlsStyleWriter::fontIndex(std::uint32_t font)
{
    if (auto it = m_fontIndex.find(font); it != m_fontIndex.end())
        return it->second;
    // Records 0-3 are taken by the default font's variants; index 4 does not exist.
    const std::size_t position = m_fonts.size();
    m_fonts.push_back(font);
    // Position 4 becomes index 5. This matches the reader, which maps an index of 5 or more to
    // position index - 1.
    const auto index = std::uint16_t(position + 1);
    m_fontIndex[font] = index;
    return index;
}

std::uint16_t XlsStyleWriter::formatIndex(std::uint32_t numFmt)
{
    if (auto it = m_formatIndex.find(numFmt); it != m_formatIndex.end())
        return it->second;
    const std::string& code = m_styles.numFmt(numFmt);
    std::uint16_t index = 0;
    // A code that has a portable built-in id uses that id and needs no FORMAT record.
    const int builtin = portableBuiltinNumberFormatId(code, FormatSpelling::Xls);
    if (builtin >= 0) {
        index = std::uint16_t(builtin);
    } else if (auto it = m_customFormats.find(code); it != m_customFormats.end()) {
        index = it->second;
    } else {
        // Custom codes share an id by text and are numbered from 164 in order of first use, so the
        // first two distinct codes get 164 and 165.
        index = std::uint16_t(164 + m_customFormats.size());
        m_customFormats.emplace(code, index);
    }
    // The id is cached per model format id, so xfRecord and writeXfs can look it up later.
    m_formatIndex[numFmt] = index;
    return index;
}

void XlsStyleWriter::writeFonts(BiffRecordWriter& w) const
{
    const Font& base = m_styles.font(0);
    const std::uint16_t baseColor = m_palette.indexFor(base.color, kAutoFont);
    // Variant bit 0 sets bold and bit 1 sets italic. This gives records 0-3 as plain, bold, italic
    // and bold italic, all in the default font's colour.
    for (int variant = 0; variant < 4; ++variant) {
        Font f = base;
        f.bold = variant & 1;
        f.italic = variant & 2;
        std::vector<std::uint8_t> data;
        putFont(data, f, baseColor);
        w.record(rec::Font, data);
    }
    // The remaining records follow in the order fontIndex added them, so the record at position p
    // has index p + 1.
    for (std::size_t i = 4; i < m_fonts.size(); ++i) {
        const Font& f = m_styles.font(m_fonts[i]);
        std::vector<std::uint8_t> data;
        putFont(data, f, m_palette.indexFor(f.color, kAutoFont));
        w.record(rec::Font, data);
    }
}

void XlsStyleWriter::writeFormats(BiffRecordWriter& w) const
{
    // m_customFormats is ordered by code text; sorting by id writes the FORMAT records in id order
    // instead.
    std::vector<std::pair<std::uint16_t, const std::string*>> ordered;
    for (const auto& [code, id] : m_customFormats)
        ordered.push_back({id, &code});
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [id, code] : ordered) {
        std::vector<std::uint8_t> prefix;
        le::put16(prefix, id);
        writeStringRecord(w, rec::Format, prefix, BiffString(*code));
    }
}

std::vector<std::uint8_t> XlsStyleWriter::xfRecord(std::uint32_t styleId) const
{
    const Style& s = m_styles.style(styleId);
    std::vector<std::uint8_t> out;
    const auto font = m_fontIndex.find(s.font);
    // prepare() registered the font and format of every style in m_xfStyles, which are the only
    // styles this is called for.
    le::put16(out, font == m_fontIndex.end() ? 0 : font->second);
    const auto format = m_formatIndex.find(s.numFmt);
    le::put16(out, format == m_formatIndex.end() ? 0 : format->second);
    le::put16(out, std::uint16_t((s.locked ? 0x0001 : 0) | (s.hidden ? 0x0002 : 0)));  // cell XF, parent 0
    const Alignment& a = s.alignment;
    // The layout matches what XlsStyleReader::build decodes: horizontal alignment in bits 0-2,
    // wrap in bit 3 and vertical alignment in bits 4-6.
    out.push_back(std::uint8_t((a.horizontal & 0x07) | (a.wrap ? 0x08 : 0) | (fileVertical(a.vertical) << 4)));
    out.push_back(a.rotation);
    // All six "attribute differs from the parent style" bits are set.
    le::put16(out, std::uint16_t((std::min<int>(a.indent, 15)) | (a.shrink ? 0x10 : 0) | ((a.readingOrder & 3) << 6) | 0xFC00));

    const Border& b = m_styles.border(s.border);
    // A line with no style gets colour 0, since the reader ignores the colour of such a line.
    auto lineColor = [&](const BorderLine& l) -> std::uint32_t { return l.style ? m_palette.indexFor(l.color, kAutoLine) : 0; };
    // The diagonal colour and style are written only when a direction is set, as the reader drops
    // them otherwise.
    const bool diagonal = b.diagonalUp || b.diagonalDown;
    const std::uint32_t b1 = std::uint32_t(b.left.style & 0x0F) | (std::uint32_t(b.right.style & 0x0F) << 4)
                             | (std::uint32_t(b.top.style & 0x0F) << 8) | (std::uint32_t(b.bottom.style & 0x0F) << 12)
                             | ((lineColor(b.left) & 0x7F) << 16) | ((lineColor(b.right) & 0x7F) << 23)
                             | (std::uint32_t((b.diagonalDown ? 1 : 0) | (b.diagonalUp ? 2 : 0)) << 30);
    const Fill& fill = m_styles.fill(s.fill);
    const std::uint32_t pattern = fill.pattern <= 18 ? fill.pattern : 0;
    const std::uint32_t b2 = (lineColor(b.top) & 0x7F) | ((lineColor(b.bottom) & 0x7F) << 7)
                             | ((diagonal ? lineColor(b.diagonal) & 0x7F : 0) << 14)
                             | (std::uint32_t(diagonal ? b.diagonal.style & 0x0F : 0) << 21) | (pattern << 26);
    le::put32(out, b1);
    le::put32(out, b2);
    // Without a pattern, both colours take the fallback indexes, so the palette is never asked for
    // a fill colour that prepare() did not request.
    const std::uint16_t fore = pattern ? m_palette.indexFor(fill.fg, kAutoLine) : kAutoLine;
    const std::uint16_t back = pattern ? m_palette.indexFor(fill.bg, kAutoPatternBack) : kAutoPatternBack;
    le::put16(out, std::uint16_t((fore & 0x7F) | ((back & 0x7F) << 7)));
    return out;
}

void XlsStyleWriter::writeXfs(BiffRecordWriter& w) const
{
    // Style XFs: 0 is Normal; 1-14 the built-in styles' XFs, which only set a font.
    static const std::uint16_t kStyleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Style XFs 1 to 4 use fonts 1 and 2, which are the bold and italic variants of the default
    // font.
    for (int i = 0; i < 15; ++i) {
        std::vector<std::uint8_t> d;
        le::put16(d, kStyleFonts[i]);
        le::put16(d, 0);
        le::put16(d, 0xFFF5);  // locked, style XF, no parent
        d.push_back(0x20);     // bottom aligned
        d.push_back(0);
        le::put16(d, i == 0 ? 0x0000 : 0xF400);
        le::put32(d, 0);
        le::put32(d, 0);
        le::put16(d, 0x20C0);
        w.record(rec::Xf, d);
    }
    {
        // This is XF 15, the default cell XF that xfOf returns for style 0 and for any style
        // without a slot.
        std::vector<std::uint8_t> d;
        le::put16(d, 0);
        le::put16(d, 0);
        le::put16(d, 0x0001);  // locked cell XF, parent 0
        d.push_back(0x20);
        d.push_back(0);
        le::put16(d, 0);
        le::put32(d, 0);
        le::put32(d, 0);
        le::put16(d, 0x20C0);
        w.record(rec::Xf, d);
    }
    // Cell XFs follow in m_xfStyles order, so each record lands at the index 16 + position that
    // prepare() gave it.
    for (std::uint32_t style : m_xfStyles)
        w.record(rec::Xf, xfRecord(style));
    // Fallback XFs in index order: a number format and defaults otherwise.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> fallback;
    for (const auto& [numFmt, index] : m_numFmtOnlyXf)
        fallback.push_back({index, numFmt});
    // Sorting by index puts each fallback record at its own index, right after the cell XFs. at()
    // finds every format, because prepare() registered each fallback format.
    std::sort(fallback.begin(), fallback.end());
    for (const auto& [index, numFmt] : fallback) {
        std::vector<std::uint8_t> d;
        le::put16(d, 0);
        le::put16(d, m_formatIndex.at(numFmt));
        le::put16(d, 0x0001);
        d.push_back(0x20);
        d.push_back(0);
        le::put16(d, 0xFC00);
        le::put32(d, 0);
        le::put32(d, 0);
        le::put16(d, 0x20C0);
        w.record(rec::Xf, d);
    }
}

void XlsStyleWriter::writeStyles(BiffRecordWriter& w) const
{
    // The built-in Normal style on XF 0.
    std::uint8_t* d = w.append(rec::Style, 4);
    le::set16(d, 0x8000);
    d[2] = 0;
    d[3] = 0xFF;
}

void XlsStyleWriter::writePalette(BiffRecordWriter& w) const
{
    const auto data = m_palette.recordData();
    // No PALETTE record is written when the palette has no data.
    if (!data.empty())
        w.record(rec::Palette, data);
}

} // namespace sheet::io::xls
