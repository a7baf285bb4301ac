#pragma once

#include "sheet/io/xlsx/ColorPalette.h"
#include "sheet/io/xlsx/DxfReader.h"
#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/Style.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet::io::xlsx {

// A package's cell formats, interned into the application's StyleTable: a cell's "s" attribute
// indexes these vectors.
struct XlsxStyles {
    std::vector<std::uint32_t> styleOfXf;  // StyleTable id per cell format
    std::vector<std::uint8_t> dateOfXf;    // 1 where the number format shows a calendar date
    std::vector<DifferentialFormat> dxfs;  // conditional formats' looks, by dxfId
    RuleColours colours;                   // for the colours conditional formats name

    std::uint32_t style(std::uint32_t xf) const { return xf < styleOfXf.size() ? styleOfXf[xf] : 0; }
    bool isDate(std::uint32_t xf) const { return xf < dateOfXf.size() && dateOfXf[xf]; }
};

// xl/styles.xml: number formats, fonts, fills, borders and the cell formats built from them.
// Call finish() after parsing; references the file gets wrong fall back on the defaults.
class StylesReader : public XmlHandler {
public:
    StylesReader(StyleTable& table, const ThemeColors& theme) : m_table(table), m_theme(theme) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;

    XlsxStyles finish();

private:
    enum class Section { None, NumFmts, Fonts, Fills, Borders, CellXfs, IndexedColors, Dxfs, Skipped };
    struct RawXf {
        std::uint32_t numFmt = 0, font = 0, fill = 0, border = 0;
        Alignment alignment;
        bool locked = true, hidden = false;
    };

    Color readColor(const char** attrs) const;
    void resolve(Color& c) const;
    void fontChild(std::string_view name, const char** attrs);
    void borderChild(std::string_view name, const char** attrs);

    StyleTable& m_table;
    const ThemeColors& m_theme;
    Section m_section = Section::None;
    int m_skipDepth = 0;
    DxfReader m_dxfs;
    std::unordered_map<std::uint32_t, std::string> m_numFmts;
    std::vector<Font> m_fonts;
    std::vector<Fill> m_fills;
    std::vector<Border> m_borders;
    std::vector<RawXf> m_xfs;
    std::vector<std::uint32_t> m_palette;
    std::size_t m_numFmtCount = 0, m_fontCount = 0, m_fillCount = 0, m_borderCount = 0, m_xfCount = 0;
    BorderLine* m_line = nullptr;
    bool m_inFont = false, m_inFill = false, m_inBorder = false, m_inXf = false;
};

} // namespace sheet::io::xlsx
