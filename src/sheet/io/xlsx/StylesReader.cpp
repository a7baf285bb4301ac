/*
 * Reads xl/styles.xml as a stream of start and end events. m_section records which top-level list
 * is open, and child elements fill the entry pushed last, tracked by the m_in flags and m_line.
 * Sections whose children only look like cell formats are passed over by counting depth in
 * m_skipDepth, while a top-level dxfs is handed to DxfReader. After parsing, finish() resolves
 * colours, interns each font, fill and border into the StyleTable, and then turns every cell
 * format into an interned Style and a date flag. More than kMaxFormatElements entries of one kind
 * throws.
 */
#include "sheet/io/xlsx/StylesReader.h"

#include "sheet/engine/NumberFormatText.h"
#include "sheet/io/xlsx/StyleNames.h"
#include "sheet/io/xlsx/WorkbookReader.h"
#include "sheet/model/BuiltinNumberFormats.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

// The whole text must parse. A null pointer, trailing characters, a value out of range or "-1" for
// an unsigned type all give the fallback. Example: "12px" gives the fallback.
template <class T>
T number(const char* text, T fallback)
{
    if (!text)
        return fallback;
    T value{};
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return fallback;
    return value;
}

double real(const char* text, double fallback)
{
    const double v = number<double>(text, fallback);
    // from_chars accepts "inf" and "nan", which are turned into the fallback here.
    return std::isfinite(v) ? v : fallback;
}

// An element like <b/> or <b val="0"/>.
bool flag(const char** attrs)
{
    const char* v = attr(attrs, "val");
    // With no val attribute the flag is on; otherwise xmlTrue() decides.
    return !v || xmlTrue(v);
}

template <std::size_t N>
std::uint8_t indexIn(const char* value, const char* const (&names)[N], std::uint8_t fallback = 0)
{
    // Matching is exact and case-sensitive, by a linear search.
    if (!value)
        return fallback;
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(value, names[i]) == 0)
            return std::uint8_t(i);
    return fallback;
}


// Far past what real files hold (the spreadsheet application stops at 64,000 cell formats and
// a few hundred number formats); a file past them builds tables only to exhaust memory.
constexpr std::size_t kMaxFormatElements = 200000;

void countElement(std::size_t& count, const char* what)
{
    // The count rises before the test, so element 200000 is accepted and element 200001 throws.
    if (++count > kMaxFormatElements)
        throw SheetError(ErrorKind::LimitExceeded,
                         std::string("the styles part holds more than ") + std::to_string(kMaxFormatElements) + " " + what,
                         "styles");
}

} // namespace

Color StylesReader::readColor(const char** attrs) const
{
    Color c;
    // rgb wins over theme, and theme over indexed, when an element carries more than one.
    if (const char* rgb = attr(attrs, "rgb")) {
        const std::size_t len = std::strlen(rgb);
        std::uint32_t value = 0;
        // All 6 or 8 characters must be hex digits. With 6, the alpha is set opaque: "FF0000"
        // becomes 0xFFFF0000. Anything else leaves the colour Auto.
        if ((len == 8 || len == 6) && std::from_chars(rgb, rgb + len, value, 16).ptr == rgb + len) {
            c.kind = Color::Kind::Rgb;
            c.argb = len == 6 ? (0xFF000000u | value) : value;
        }
    } else if (const char* theme = attr(attrs, "theme")) {
        // The fallback of 256 makes an unreadable index fail the range test, leaving the colour
        // Auto.
        const auto index = number<std::uint32_t>(theme, 256);
        if (index < 256) {
            c.kind = Color::Kind::Theme;
            c.theme = std::uint8_t(index);
        }
    } else if (const char* indexed = attr(attrs, "indexed")) {
        const auto index = number<std::uint32_t>(indexed, 256);
        if (index < 256) {
            c.kind = Color::Kind::Indexed;
            c.indexed = std::uint8_t(index);
        }
    }
    // Tint is read only for a colour that parsed; a missing or unreadable tint is 0, and the rest
    // is clamped to [-1, 1].
    if (c.kind != Color::Kind::Auto)
        c.tint = std::clamp(real(attr(attrs, "tint"), 0.0), -1.0, 1.0);
    return c;
}

// Theme colours remember what this file's theme made of them; indexed colours become plain ones
// when the file brings a palette of its own.
void StylesReader::resolve(Color& c) const
{
    // A theme colour keeps its kind and gets an opaque argb from the theme. An index outside the
    // theme leaves it untouched.
    if (c.kind == Color::Kind::Theme && c.theme < m_theme.size()) {
        c.argb = 0xFF000000u | m_theme[c.theme];
    } else if (c.kind == Color::Kind::Indexed && c.indexed < m_palette.size()) {
        c.argb = m_palette[c.indexed];
        c.kind = Color::Kind::Rgb;
        c.indexed = 0;
    }
}

void StylesReader::startElement(std::string_view name, const char** attrs)
{
    // Every start inside these sections deepens m_skipDepth, and endElement() lowers it, so the
    // section ends with its own closing tag.
    if (m_section == Section::Skipped || m_section == Section::Dxfs) {
        ++m_skipDepth;
        if (m_section == Section::Dxfs)
            m_dxfs.startElement(m_skipDepth, name, attrs);
        return;
    }
    switch (m_section) {
    case Section::None:
        // Other elements leave the section at None, and their children are still examined here.
        if (name == "numFmts") m_section = Section::NumFmts;
        else if (name == "fonts") m_section = Section::Fonts;
        else if (name == "fills") m_section = Section::Fills;
        else if (name == "borders") m_section = Section::Borders;
        else if (name == "cellXfs") m_section = Section::CellXfs;
        else if (name == "indexedColors") m_section = Section::IndexedColors;
        else if (name == "dxfs" && depth() == 2) {
            m_section = Section::Dxfs;
            m_skipDepth = 1;
        } else if (name == "cellStyleXfs" || name == "dxfs" || name == "extLst" || name == "cellStyles") {
            // Their children look like the ones above but are not cell formats.
            m_section = Section::Skipped;
            m_skipDepth = 1;
        }
        return;
    case Section::NumFmts:
        if (name == "numFmt") {
            countElement(m_numFmtCount, "number formats");
            const char* id = attr(attrs, "numFmtId");
            const char* code = attr(attrs, "formatCode");
            if (id && code)
                m_numFmts[number<std::uint32_t>(id, 0)] = code;
        }
        return;
    case Section::Fonts:
        if (name == "font") {
            countElement(m_fontCount, "fonts");
            // A default font is pushed first, and its children then overwrite its fields.
            m_fonts.emplace_back();
            m_inFont = true;
        } else if (m_inFont) {
            fontChild(name, attrs);
        }
        return;
    case Section::Fills:
        if (name == "fill") {
            countElement(m_fillCount, "fills");
            m_fills.emplace_back();
            m_inFill = true;
        } else if (m_inFill && name == "patternFill") {
            m_fills.back().pattern = indexIn(attr(attrs, "patternType"), kPatterns);
        } else if (m_inFill && name == "fgColor") {
            m_fills.back().fg = readColor(attrs);
        } else if (m_inFill && name == "bgColor") {
            m_fills.back().bg = readColor(attrs);
        }
        return;
    case Section::Borders:
        if (name == "border") {
            countElement(m_borderCount, "borders");
            m_borders.emplace_back();
            m_borders.back().diagonalUp = xmlTrue(attr(attrs, "diagonalUp"));
            m_borders.back().diagonalDown = xmlTrue(attr(attrs, "diagonalDown"));
            m_inBorder = true;
        } else if (m_inBorder) {
            borderChild(name, attrs);
        }
        return;
    case Section::CellXfs:
        if (name == "xf") {
            countElement(m_xfCount, "cell formats");
            RawXf xf;
            // Missing or unreadable ids become 0; finish() checks them against the lists read.
            xf.numFmt = number<std::uint32_t>(attr(attrs, "numFmtId"), 0);
            xf.font = number<std::uint32_t>(attr(attrs, "fontId"), 0);
            xf.fill = number<std::uint32_t>(attr(attrs, "fillId"), 0);
            xf.border = number<std::uint32_t>(attr(attrs, "borderId"), 0);
            m_xfs.push_back(xf);
            m_inXf = true;
        } else if (m_inXf && name == "alignment") {
            Alignment& a = m_xfs.back().alignment;
            a.horizontal = indexIn(attr(attrs, "horizontal"), kHorizontal);
            a.vertical = indexIn(attr(attrs, "vertical"), kVertical);
            a.wrap = xmlTrue(attr(attrs, "wrapText"));
            a.shrink = xmlTrue(attr(attrs, "shrinkToFit"));
            // Indent is capped at 250 to fit a byte.
            a.indent = std::uint8_t(std::min<std::uint32_t>(number<std::uint32_t>(attr(attrs, "indent"), 0), 250));
            const auto rotation = number<std::uint32_t>(attr(attrs, "textRotation"), 0);
            // Rotations 0–180 and 255 are kept; anything else becomes 0.
            a.rotation = std::uint8_t(rotation <= 180 || rotation == 255 ? rotation : 0);
            a.readingOrder = std::uint8_t(std::min<std::uint32_t>(number<std::uint32_t>(attr(attrs, "readingOrder"), 0), 2));
        } else if (m_inXf && name == "protection") {
            // locked changes only when the attribute is present, so RawXf's default of true stays
            // otherwise.
            if (const char* locked = attr(attrs, "locked"))
                m_xfs.back().locked = xmlTrue(locked);
            m_xfs.back().hidden = xmlTrue(attr(attrs, "hidden"));
        }
        return;
    case Section::IndexedColors:
        if (name == "rgbColor") {
            // At most 256 entries are kept, which is all that an 8-bit index can reach.
            if (m_palette.size() >= 256)
                return;  // a palette has 56 entries; more are never looked up
            const Color c = readColor(attrs);
            // Entries whose colour does not parse as rgb are stored as opaque black, so later
            // entries keep their positions.
            m_palette.push_back(c.kind == Color::Kind::Rgb ? c.argb : 0xFF000000u);
        }
        return;
    case Section::Dxfs:
    case Section::Skipped:
        return;
    }
}

void StylesReader::fontChild(std::string_view name, const char** attrs)
{
    Font& f = m_fonts.back();
    if (name == "b") f.bold = flag(attrs);
    else if (name == "i") f.italic = flag(attrs);
    else if (name == "strike") f.strike = flag(attrs);
    else if (name == "u") f.underline = attr(attrs, "val") ? indexIn(attr(attrs, "val"), kUnderline, 1) : 1;
    else if (name == "vertAlign") f.vertAlign = indexIn(attr(attrs, "val"), kVertAlign);
    else if (name == "sz") f.size = std::clamp(real(attr(attrs, "val"), 11.0), 1.0, 409.0);
    else if (name == "color") f.color = readColor(attrs);
    else if (name == "name") {
        if (const char* v = attr(attrs, "val"))
            f.name = v;
    } else if (name == "family") f.family = std::int16_t(std::clamp(number<int>(attr(attrs, "val"), -1), -1, 255));
    else if (name == "charset") f.charset = std::int16_t(std::clamp(number<int>(attr(attrs, "val"), -1), -1, 255));
}

void StylesReader::borderChild(std::string_view name, const char** attrs)
{
    Border& b = m_borders.back();
    // A colour applies to the line element that is open; a colour outside any line is ignored.
    if (name == "color") {
        if (m_line)
            m_line->color = readColor(attrs);
        return;
    }
    BorderLine* line = nullptr;
    // start and end are stored as left and right.
    if (name == "left" || name == "start") line = &b.left;
    else if (name == "right" || name == "end") line = &b.right;
    else if (name == "top") line = &b.top;
    else if (name == "bottom") line = &b.bottom;
    else if (name == "diagonal") line = &b.diagonal;
    if (line) {
        line->style = indexIn(attr(attrs, "style"), kBorderStyles);
        m_line = line;
    }
}

void StylesReader::endElement(std::string_view name)
{
    if (m_section == Section::Skipped || m_section == Section::Dxfs) {
        if (--m_skipDepth == 0)
            m_section = Section::None;
        return;
    }
    // Closing a line clears m_line, so a later stray color element cannot change that line.
    if (name == "font") m_inFont = false;
    else if (name == "fill") m_inFill = false;
    else if (name == "border") m_inBorder = false;
    else if (name == "xf") m_inXf = false;
    else if (name == "left" || name == "start" || name == "right" || name == "end" || name == "top"
             || name == "bottom" || name == "diagonal")
        m_line = nullptr;
    else if (name == "numFmts" || name == "fonts" || name == "fills" || name == "borders" || name == "cellXfs"
             || name == "indexedColors")
        m_section = Section::None;
}

XlsxStyles StylesReader::finish()
{
    // These map each position in the file's lists to its StyleTable id.
    std::vector<std::uint32_t> fontIds(m_fonts.size()), fillIds(m_fills.size()), borderIds(m_borders.size());
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        resolve(m_fonts[i].color);
        fontIds[i] = m_table.internFont(m_fonts[i]);
    }
    for (std::size_t i = 0; i < m_fills.size(); ++i) {
        resolve(m_fills[i].fg);
        resolve(m_fills[i].bg);
        fillIds[i] = m_table.internFill(m_fills[i]);
    }
    for (std::size_t i = 0; i < m_borders.size(); ++i) {
        Border& b = m_borders[i];
        for (BorderLine* line : {&b.left, &b.right, &b.top, &b.bottom, &b.diagonal})
            resolve(line->color);
        borderIds[i] = m_table.internBorder(b);
    }

    // Caches each file number-format id, so every code is interned and tested for a date only
    // once, however many cell formats use it.
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, bool>> numFmtIds;  // file id -> table id, date
    XlsxStyles out;
    out.colours.theme = m_theme;
    out.colours.palette = m_palette;
    out.dxfs = m_dxfs.finish(out.colours);
    out.styleOfXf.reserve(m_xfs.size());
    out.dateOfXf.reserve(m_xfs.size());
    for (const RawXf& xf : m_xfs) {
        auto [it, inserted] = numFmtIds.try_emplace(xf.numFmt);
        if (inserted) {
            std::string code;
            // A custom code wins over the built-in one for the same id. An id that is neither
            // becomes "General".
            if (auto custom = m_numFmts.find(xf.numFmt); custom != m_numFmts.end())
                code = custom->second;
            else if (const char* builtin = builtinNumberFormatCode(xf.numFmt, FormatSpelling::Xlsx))
                code = builtin;
            else
                code = "General";
            it->second = {m_table.internNumFmt(code), showsCalendarDate(code)};
        }
        Style s;
        s.numFmt = it->second.first;
        // Ids past the lists read fall back on table id 0.
        s.font = xf.font < fontIds.size() ? fontIds[xf.font] : 0;
        s.fill = xf.fill < fillIds.size() ? fillIds[xf.fill] : 0;
        s.border = xf.border < borderIds.size() ? borderIds[xf.border] : 0;
        s.alignment = xf.alignment;
        s.locked = xf.locked;
        s.hidden = xf.hidden;
        out.styleOfXf.push_back(m_table.intern(s));
        // dateOfXf stays parallel to styleOfXf, one entry per cell format in file order.
        out.dateOfXf.push_back(it->second.second ? 1 : 0);
    }
    return out;
}

} // namespace sheet::io::xlsx
