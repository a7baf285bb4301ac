#pragma once

#include "sheet/model/Style.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace sheet::io::xls {

// The 56 colours that BIFF8 colour indexes 8-63 name (0-7 repeat the first eight).
// Reading: turns colour indexes into model colours. Writing: collects the colours a workbook
// uses, gives colours missing from the default palette a slot of their own (written as a
// PALETTE record) while slots last, and maps every colour to an index.
class XlsPalette {
public:
    XlsPalette();

    // ---- reading ----
    void readRecord(const std::uint8_t* data, std::size_t size);
    bool customised() const { return m_customised; }
    // Index 64/65/0x7FFF (system colours) are Auto; a customised palette gives RGB, the default
    // one keeps the index.
    Color colorFor(std::uint16_t icv) const;

    // ---- writing ----
    void request(const Color& c);
    void assignSlots();
    // `autoIndex` is what Auto means in that place (0x7FFF for fonts, 64 for lines and patterns).
    std::uint16_t indexFor(const Color& c, std::uint16_t autoIndex) const;
    // PALETTE record data when any slot differs from the default palette; empty otherwise.
    std::vector<std::uint8_t> recordData() const;

    // RGB (0xRRGGBB) of an RGB or theme colour (the default Office theme, tint applied).
    static std::uint32_t resolveRgb(const Color& c);
    std::uint32_t rgbAt(std::uint16_t index) const;

private:
    std::array<std::uint32_t, 56> m_colors;  // 0xRRGGBB for indexes 8..63
    bool m_customised = false;
    std::map<std::uint32_t, unsigned> m_requested;   // rgb -> number of uses
    std::vector<bool> m_indexedInUse = std::vector<bool>(64, false);
    std::map<std::uint32_t, std::uint16_t> m_assigned;
};

} // namespace sheet::io::xls
