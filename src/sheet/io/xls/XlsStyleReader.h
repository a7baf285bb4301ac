#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/io/xls/XlsPalette.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sheet {
class StyleTable;
}

namespace sheet::io::xls {

// Collects FONT, FORMAT, XF and PALETTE records of the globals and turns an XF index into an
// interned style of the application. Styles are built on first use, after all records are in.
class XlsStyleReader {
public:
    explicit XlsStyleReader(StyleTable& styles) : m_styles(styles) {}

    // `biff5`: Excel 5/95 records (8-bit names in `codePage`, the older 16-byte XF).
    void addFont(BiffRecordReader& r, bool biff5 = false, std::uint16_t codePage = 1252);
    void addFormat(BiffRecordReader& r, bool biff5 = false, std::uint16_t codePage = 1252);
    void addXf(BiffRecordReader& r, bool biff5 = false);
    void setPalette(BiffRecordReader& r) { m_palette.readRecord(r.data(), r.size()); }

    // Style id for the XF at `xf`; unknown indexes give the default style 0.
    std::uint32_t styleOf(std::uint16_t xf);
    // Whether cells of that XF show calendar dates (their numbers shift under the 1904 date
    // system; times of day and durations do not).
    bool isDate(std::uint16_t xf);

private:
    void build(std::uint16_t xf);
    std::uint32_t fontId(std::uint16_t ifnt);

    StyleTable& m_styles;
    XlsPalette m_palette;
    struct RawFont {
        std::uint16_t height = 200, flags = 0, color = 0x7FFF, weight = 400, escapement = 0;
        std::uint8_t underline = 0, family = 0, charset = 0;
        std::string name;
    };
    std::vector<RawFont> m_fonts;
    std::vector<std::int64_t> m_fontIds;   // interned id per font record, -1 before first use
    std::map<std::uint16_t, std::string> m_formats;
    std::vector<std::array<std::uint8_t, 20>> m_xfs;
    std::vector<std::int64_t> m_styleIds;  // per XF, -1 before first use
    std::vector<bool> m_isDate;
};

} // namespace sheet::io::xls
