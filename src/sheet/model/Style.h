#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet {

struct Color {
    enum class Kind : std::uint8_t { Auto, Rgb, Theme, Indexed };
    Kind kind = Kind::Auto;
    std::uint32_t argb = 0;  // Rgb: 0xAARRGGBB
    std::uint8_t theme = 0;  // Theme: 0-based theme colour index
    std::uint8_t indexed = 0;// Indexed: legacy palette index (64 = system foreground)
    double tint = 0.0;       // Theme and Rgb may carry a tint in [-1, 1]

    static Color rgb(std::uint32_t argb) { Color c; c.kind = Kind::Rgb; c.argb = argb; return c; }
    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    std::string name = "Calibri";
    double size = 11.0;         // points
    bool bold = false;
    bool italic = false;
    bool strike = false;
    std::uint8_t underline = 0; // 0 none, 1 single, 2 double, 3 single accounting, 4 double accounting
    std::uint8_t vertAlign = 0; // 0 baseline, 1 superscript, 2 subscript
    Color color;
    std::int16_t family = -1;   // -1: not given
    std::int16_t charset = -1;  // -1: not given (134 = GB2312)
    friend bool operator==(const Font&, const Font&) = default;
};

struct Fill {
    // Pattern in the order of the xlsx patternType list:
    // 0 none, 1 solid, 2 mediumGray, 3 darkGray, 4 lightGray, 5 darkHorizontal, 6 darkVertical,
    // 7 darkDown, 8 darkUp, 9 darkGrid, 10 darkTrellis, 11 lightHorizontal, 12 lightVertical,
    // 13 lightDown, 14 lightUp, 15 lightGrid, 16 lightTrellis, 17 gray125, 18 gray0625
    std::uint8_t pattern = 0;
    Color fg;
    Color bg;
    friend bool operator==(const Fill&, const Fill&) = default;
};

struct BorderLine {
    // In the order of the xlsx style list (also the BIFF8 line style codes):
    // 0 none, 1 thin, 2 medium, 3 dashed, 4 dotted, 5 thick, 6 double, 7 hair, 8 mediumDashed,
    // 9 dashDot, 10 mediumDashDot, 11 dashDotDot, 12 mediumDashDotDot, 13 slantDashDot
    std::uint8_t style = 0;
    Color color;
    friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

struct Border {
    BorderLine left, right, top, bottom, diagonal;
    bool diagonalUp = false;
    bool diagonalDown = false;
    friend bool operator==(const Border&, const Border&) = default;
};

struct Alignment {
    // 0 general, 1 left, 2 center, 3 right, 4 fill, 5 justify, 6 centerContinuous, 7 distributed
    std::uint8_t horizontal = 0;
    // 0 bottom, 1 center, 2 top, 3 justify, 4 distributed (bottom is the default)
    std::uint8_t vertical = 0;
    bool wrap = false;
    bool shrink = false;
    std::uint8_t indent = 0;
    std::uint8_t rotation = 0;  // 0-90 up, 91-180 down (90 + degrees), 255 stacked vertical text
    std::uint8_t readingOrder = 0;
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

// One cell format. Its parts are ids into the StyleTable's tables.
struct Style {
    std::uint32_t numFmt = 0;  // id into the number format table; 0 is "General"
    std::uint32_t font = 0;
    std::uint32_t fill = 0;
    std::uint32_t border = 0;
    Alignment alignment;
    bool locked = true;
    bool hidden = false;
    friend bool operator==(const Style&, const Style&) = default;
};

// Interns fonts, fills, borders, number format codes and whole styles, application-wide, so a
// cell's style id means the same in every workbook and cells move between workbooks unchanged.
// Id 0 of each table is the default (Calibri 11, no fill, no border, "General", default style).
// Fill id 1 is gray125, which xlsx files require at that place.
class StyleTable {
public:
    StyleTable();

    std::uint32_t internFont(const Font& f);
    std::uint32_t internFill(const Fill& f);
    std::uint32_t internBorder(const Border& b);
    std::uint32_t internNumFmt(const std::string& code);  // format code text, e.g. "0.00%"
    std::uint32_t intern(const Style& s);

    const Font& font(std::uint32_t id) const { return m_fonts[id]; }
    const Fill& fill(std::uint32_t id) const { return m_fills[id]; }
    const Border& border(std::uint32_t id) const { return m_borders[id]; }
    const std::string& numFmt(std::uint32_t id) const { return m_numFmts[id]; }
    const Style& style(std::uint32_t id) const { return m_styles[id]; }

    std::size_t fontCount() const { return m_fonts.size(); }
    std::size_t fillCount() const { return m_fills.size(); }
    std::size_t borderCount() const { return m_borders.size(); }
    std::size_t numFmtCount() const { return m_numFmts.size(); }
    std::size_t styleCount() const { return m_styles.size(); }

    // Whether a number format code shows dates or times (d, m, y, h, s outside quotes and
    // brackets; elapsed-time brackets count too).
    static bool isDateFormat(const std::string& code);

private:
    std::deque<Font> m_fonts;
    std::deque<Fill> m_fills;
    std::deque<Border> m_borders;
    std::deque<std::string> m_numFmts;
    std::deque<Style> m_styles;
    std::unordered_map<std::string, std::uint32_t> m_fontIndex, m_fillIndex, m_borderIndex, m_numFmtIndex, m_styleIndex;
};

} // namespace sheet
