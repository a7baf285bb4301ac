#pragma once

#include "sheet/io/xlsx/DxfWriter.h"
#include "sheet/model/Style.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// xl/styles.xml for the styles a workbook uses. Sheets ask for the cell format index of each
// style as they go (first use, first index; the default style is always 0); xml() then writes
// those formats with the fonts, fills, borders and number formats they need, colours as the
// model holds them (theme, indexed or RGB, with their tint).
class ThemeWriter;

class StylesWriter {
public:
    // The table must not grow while the writer lives (see SharedStringsWriter).
    explicit StylesWriter(const StyleTable& table);

    std::uint32_t xfIndex(std::uint32_t styleId)
    {
        if (styleId < m_xfOfStyle.size() && m_xfOfStyle[styleId] != kNone)
            return m_xfOfStyle[styleId];
        return addXf(styleId);
    }

    // The dxfId of a conditional format's look; safe from several threads.
    std::uint32_t dxfIndex(const DifferentialFormat& format) { return m_dxfs.index(format); }

    // Offers the theme colours in use to `theme` first, then writes them as it can hold them.
    std::string xml(ThemeWriter& theme) const;

    // The index of a style already asked for through xfIndex(); safe from several threads.
    std::uint32_t knownXfIndex(std::uint32_t styleId) const
    {
        return styleId < m_xfOfStyle.size() && m_xfOfStyle[styleId] != kNone ? m_xfOfStyle[styleId] : 0;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t addXf(std::uint32_t styleId);

    const StyleTable& m_table;
    std::vector<std::uint32_t> m_xfOfStyle;  // style id -> cell format index
    std::vector<std::uint32_t> m_styles;     // cell format index -> style id
    DxfWriter m_dxfs;
};

} // namespace sheet::io::xlsx
