#pragma once

#include "sheet/io/xls/XlsPalette.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet {
class StyleTable;
}

namespace sheet::io::xls {

class BiffRecordWriter;

// Maps the application's style ids to XF records: 15 style XFs, the default cell XF 15, then
// one cell XF per distinct style in use. Fonts and number formats are shared between XFs,
// colours go to palette indexes (with a PALETTE record when colours need slots of their own).
class XlsStyleWriter {
public:
    explicit XlsStyleWriter(const StyleTable& styles) : m_styles(styles) {}

    // Registers a style that cells, rows or columns use. Call for all before prepare().
    void use(std::uint32_t style);
    void prepare();

    // XF index for a style (15 for the default style).
    std::uint16_t xfOf(std::uint32_t style) const;

    // FONT, FORMAT, XF, STYLE and PALETTE records, in the order the globals want them.
    void writeFonts(BiffRecordWriter& w) const;
    void writeFormats(BiffRecordWriter& w) const;
    void writeXfs(BiffRecordWriter& w) const;
    void writeStyles(BiffRecordWriter& w) const;
    void writePalette(BiffRecordWriter& w) const;

    // Cell XFs beyond this many fall back to an XF carrying only the number format.
    static constexpr std::size_t kMaxCellXfs = 4000;

private:
    std::uint16_t fontIndex(std::uint32_t font);
    std::uint16_t formatIndex(std::uint32_t numFmt);
    std::vector<std::uint8_t> xfRecord(std::uint32_t style) const;

    const StyleTable& m_styles;
    XlsPalette m_palette;
    std::vector<std::uint32_t> m_used;                      // in order of first use
    std::unordered_map<std::uint32_t, std::uint16_t> m_xf;  // style id -> XF index
    std::vector<std::uint32_t> m_xfStyles;                  // style id per cell XF from 16 on
    std::vector<std::uint32_t> m_fonts;                     // model font per FONT record
    std::unordered_map<std::uint32_t, std::uint16_t> m_fontIndex;
    std::map<std::string, std::uint16_t> m_customFormats;   // code -> id from 164
    std::unordered_map<std::uint32_t, std::uint16_t> m_formatIndex;
    std::unordered_map<std::uint32_t, std::uint16_t> m_numFmtOnlyXf;  // numFmt id -> fallback XF
};

} // namespace sheet::io::xls
