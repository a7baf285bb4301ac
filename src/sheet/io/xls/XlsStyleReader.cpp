/*
 * Reads the font, number format and XF records of a BIFF5 or BIFF8 globals section, and turns an
 * XF index into an interned application style the first time a cell asks for it. Every XF is
 * stored in the 20-byte BIFF8 layout, with Excel 5/95 records converted by biff8Xf, so build() has
 * only one layout to decode. Styles, date flags and fonts are cached per index on first use, so
 * all records must be added before styleOf or isDate is first called.
 */
#include "sheet/io/xls/XlsStyleReader.h"

#include "sheet/engine/NumberFormatText.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/model/BuiltinNumberFormats.h"
#include "sheet/model/Style.h"

#include <algorithm>

namespace sheet::io::xls {

namespace {

// The 16-byte XF of Excel 5/95 laid out as the 20-byte BIFF8 XF that build() reads.
std::array<std::uint8_t, 20> biff8Xf(const std::uint8_t* x)
{
    // Bytes 8 and 9 (indent, shrink, reading order) stay zero, and no diagonal bits are set, so a
    // converted XF never has a diagonal border.
    std::array<std::uint8_t, 20> out{};
    std::copy(x, x + 7, out.begin());  // font, format, type and protection, alignment
    static const std::uint8_t kRotation[] = {0, 255, 90, 180};
    out[7] = kRotation[x[7] & 0x03];
    const std::uint32_t fill = le::get32(x + 8);
    const std::uint32_t lines = le::get32(x + 12);
    // Each edge style takes three bits of the line word. For example, lines = 0x0009 gives top 1
    // and left 1, which are packed into b1 as 0x0101.
    const std::uint32_t top = lines & 0x07, left = (lines >> 3) & 0x07, right = (lines >> 6) & 0x07;
    // The bottom style sits in bits 22-24 of the fill word, not in the line word.
    const std::uint32_t bottom = (fill >> 22) & 0x07;
    const std::uint32_t b1 = left | (right << 4) | (top << 8) | (bottom << 12) | (((lines >> 16) & 0x7F) << 16)
                             | (((lines >> 23) & 0x7F) << 23);
    // b2 takes the top colour in bits 0-6, the bottom colour in bits 7-13 and the 6-bit pattern in
    // bits 26-31, which is where build() reads them.
    const std::uint32_t b2 = ((lines >> 9) & 0x7F) | (((fill >> 25) & 0x7F) << 7) | (((fill >> 16) & 0x3F) << 26);
    le::set32(out.data() + 10, b1);
    le::set32(out.data() + 14, b2);
    le::set16(out.data() + 18, std::uint16_t(fill & 0x3FFF));
    return out;
}

} // namespace

void XlsStyleReader::addFont(BiffRecordReader& r, bool biff5, std::uint16_t codePage)
{
    // The FONT record has 14 fixed bytes, plus at least the name's length byte.
    r.need(15);
    RecordCursor c(r.span());
    RawFont f;
    f.height = c.u16();
    f.flags = c.u16();
    f.color = c.u16();
    f.weight = c.u16();
    f.escapement = c.u16();
    f.underline = c.u8();
    f.family = c.u8();
    f.charset = c.u8();
    c.u8();
    f.name = biff5 ? c.narrow(c.u8(), codePage) : c.string8();
    m_fonts.push_back(std::move(f));
    // -1 marks a font that is not yet interned; fontId fills it in on first use.
    m_fontIds.push_back(-1);
}

void XlsStyleReader::addFormat(BiffRecordReader& r, bool biff5, std::uint16_t codePage)
{
    // The code may run on into CONTINUE records. A later FORMAT with the same id replaces the
    // earlier code.
    RecordCursor c(r.withContinues());
    const std::uint16_t id = c.u16();
    m_formats[id] = biff5 ? c.narrow(c.u8(), codePage) : c.string16();
}

void XlsStyleReader::addXf(BiffRecordReader& r, bool biff5)
{
    std::array<std::uint8_t, 20> raw;
    if (biff5) {
        r.need(16);
        raw = biff8Xf(r.data());
    } else {
        r.need(20);
        std::copy(r.data(), r.data() + 20, raw.begin());
    }
    m_xfs.push_back(raw);
    m_styleIds.push_back(-1);
    m_isDate.push_back(false);
}

std::uint32_t XlsStyleReader::fontId(std::uint16_t ifnt)
{
    // Font index 4 does not exist: the fifth FONT record is index 5.
    std::size_t i = ifnt >= 4 ? std::size_t(ifnt) - 1 : ifnt;
    // Indexes out of range give font 0. For example, ifnt 5 reads m_fonts[4], the fifth record,
    // while ifnt 4 falls on the same record as ifnt 3.
    if (i >= m_fonts.size())
        return 0;
    if (m_fontIds[i] >= 0)
        return std::uint32_t(m_fontIds[i]);
    const RawFont& raw = m_fonts[i];
    Font f;
    f.name = raw.name;
    // A height of 240 gives a size of 12.
    f.size = raw.height / 20.0;
    f.bold = raw.weight >= 700;
    f.italic = raw.flags & 0x0002;
    f.strike = raw.flags & 0x0008;
    // The file codes 0x01, 0x02, 0x21 and 0x22 become 1 to 4, which is the inverse of what putFont
    // writes; any other code means no underline.
    switch (raw.underline) {
    case 0x01: f.underline = 1; break;
    case 0x02: f.underline = 2; break;
    case 0x21: f.underline = 3; break;
    case 0x22: f.underline = 4; break;
    default: f.underline = 0; break;
    }
    f.vertAlign = raw.escapement <= 2 ? std::uint8_t(raw.escapement) : 0;
    f.color = m_palette.colorFor(raw.color);
    // Family 0 and charset 1 become -1; putFont turns them back into 0 and 1.
    f.family = raw.family == 0 ? -1 : raw.family;
    f.charset = raw.charset == 1 ? -1 : raw.charset;  // 1: the default character set
    const std::uint32_t id = m_styles.internFont(f);
    m_fontIds[i] = id;
    return id;
}

std::uint32_t XlsStyleReader::styleOf(std::uint16_t xf)
{
    if (xf >= m_xfs.size())
        return 0;
    if (m_styleIds[xf] < 0)
        build(xf);
    return std::uint32_t(m_styleIds[xf]);
}

bool XlsStyleReader::isDate(std::uint16_t xf)
{
    if (xf >= m_xfs.size())
        return false;
    // build() also sets m_isDate, so it must run before the flag is read.
    if (m_styleIds[xf] < 0)
        build(xf);
    return m_isDate[xf];
}

void XlsStyleReader::build(std::uint16_t xf)
{
    const std::uint8_t* p = m_xfs[xf].data();
    Style s;
    s.font = fontId(le::get16(p));

    const std::uint16_t ifmt = le::get16(p + 2);
    // FORMAT records take priority over the built-in codes. An id found in neither shows as
    // General.
    std::string code = "General";
    if (auto it = m_formats.find(ifmt); it != m_formats.end())
        code = it->second;
    else if (const char* builtin = builtinNumberFormatCode(ifmt, FormatSpelling::Xls))
        code = builtin;
    s.numFmt = m_styles.internNumFmt(code);
    m_isDate[xf] = showsCalendarDate(code);

    const std::uint16_t prot = le::get16(p + 4);
    s.locked = prot & 0x0001;
    s.hidden = prot & 0x0002;

    const std::uint8_t align = p[6];
    s.alignment.horizontal = align & 0x07;
    s.alignment.wrap = align & 0x08;
    // The file counts vertical alignment from the top; the model from the bottom.
    static const std::uint8_t kVertical[] = {2, 1, 0, 3, 4};
    const std::uint8_t v = (align >> 4) & 0x07;
    // File value 0 (top) becomes 2, and file value 2 (bottom) becomes 0. Values above 4 become 0.
    s.alignment.vertical = v < 5 ? kVertical[v] : 0;
    s.alignment.rotation = p[7];
    const std::uint16_t indent = le::get16(p + 8);
    s.alignment.indent = indent & 0x0F;
    s.alignment.shrink = indent & 0x10;
    s.alignment.readingOrder = (indent >> 6) & 0x03;

    const std::uint32_t b1 = le::get32(p + 10);
    const std::uint32_t b2 = le::get32(p + 14);
    const std::uint16_t fillColors = le::get16(p + 18);
    Border border;
    auto line = [&](std::uint32_t style, std::uint32_t icv) {
        BorderLine l;
        // Styles above 13 become no line. A colour is looked up only for a line that is drawn.
        l.style = std::uint8_t(style <= 13 ? style : 0);
        if (l.style)
            l.color = m_palette.colorFor(std::uint16_t(icv));
        return l;
    };
    border.left = line(b1 & 0x0F, (b1 >> 16) & 0x7F);
    border.right = line((b1 >> 4) & 0x0F, (b1 >> 23) & 0x7F);
    border.top = line((b1 >> 8) & 0x0F, b2 & 0x7F);
    border.bottom = line((b1 >> 12) & 0x0F, (b2 >> 7) & 0x7F);
    border.diagonal = line((b2 >> 21) & 0x0F, (b2 >> 14) & 0x7F);
    const std::uint32_t diag = (b1 >> 30) & 0x03;
    border.diagonalDown = diag & 0x01;
    border.diagonalUp = diag & 0x02;
    // A diagonal line with no direction set is cleared to the empty line before interning.
    if (!border.diagonalDown && !border.diagonalUp)
        border.diagonal = BorderLine{};
    s.border = m_styles.internBorder(border);

    Fill fill;
    const std::uint32_t pattern = (b2 >> 26) & 0x3F;
    // Patterns above 18 become none. The colours are read only when there is a pattern.
    fill.pattern = std::uint8_t(pattern <= 18 ? pattern : 0);
    if (fill.pattern) {
        fill.fg = m_palette.colorFor(fillColors & 0x7F);
        fill.bg = m_palette.colorFor((fillColors >> 7) & 0x7F);
    }
    s.fill = m_styles.internFill(fill);

    m_styleIds[xf] = m_styles.intern(s);
}

} // namespace sheet::io::xls
