/*
 * Keeps the 56 colour slots for indexes 8-63, starting from the legacy palette's entries from 8
 * on. Reading and writing share m_colors. When reading, readRecord overwrites slots from a PALETTE
 * record, and colorFor turns an index into either an RGB colour or an indexed colour. When
 * writing, the calls must come in order: request for every colour used, then assignSlots once,
 * then indexFor for each colour and recordData. indexFor and recordData depend on the m_assigned
 * and m_colors that assignSlots leaves behind.
 */
#include "sheet/io/xls/XlsPalette.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/model/LegacyPalette.h"

#include <algorithm>

namespace sheet::io::xls {

namespace {

// Slots 8-63, which a PALETTE record may redefine.
std::array<std::uint32_t, 56> defaultSlots()
{
    std::array<std::uint32_t, 56> slots;
    // Entries 0-7 of the legacy palette are skipped, because PALETTE records never change them.
    std::copy(legacyPalette().begin() + 8, legacyPalette().end(), slots.begin());
    return slots;
}

const std::array<std::uint32_t, 56> kDefaultPalette = defaultSlots();

// Squared per-channel difference with weights 3, 4 and 2. Example: 0xFF0000 against black gives
// 3*255*255 = 195075. The largest possible value, 9*65025, fits in unsigned.
unsigned distance(std::uint32_t a, std::uint32_t b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    // Weighted toward green, to which the eye is most sensitive.
    return unsigned(3 * dr * dr + 4 * dg * dg + 2 * db * db);
}

} // namespace

XlsPalette::XlsPalette() : m_colors(kDefaultPalette) {}

void XlsPalette::readRecord(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    // The smallest of three values: the count the record claims, the 4-byte entries its bytes
    // hold, and 56. Example: a 10-byte record claiming 56 entries reads only (10-2)/4 = 2.
    const std::size_t count = std::min<std::size_t>({le::get16(data), (size - 2) / 4, m_colors.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 2 + 4 * i;
        // Each entry is red, green and blue bytes followed by one unused byte.
        m_colors[i] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    // A PALETTE record that restates the defaults leaves m_customised false, so colorFor keeps
    // returning indexes.
    m_customised = m_colors != kDefaultPalette;
}

std::uint32_t XlsPalette::rgbAt(std::uint16_t index) const
{
    if (index < 8)
        return kDefaultPalette[index];
    // Indexes above 63 clamp to the last slot. Example: index 200 gives m_colors[55].
    return m_colors[std::min<std::size_t>(index - 8, m_colors.size() - 1)];
}

Color XlsPalette::colorFor(std::uint16_t icv) const
{
    if (icv >= 64)
        return Color{};
    // The alpha byte is forced to opaque. Example: index 10 gives 0xFF000000 | m_colors[2].
    if (m_customised)
        return Color::rgb(0xFF000000u | rgbAt(icv));
    Color c;
    c.kind = Color::Kind::Indexed;
    c.indexed = std::uint8_t(icv);
    return c;
}

std::uint32_t XlsPalette::resolveRgb(const Color& c)
{
    if (c.kind == Color::Kind::Theme) {
        // A theme index beyond the default theme colours starts from black before the tint is
        // applied.
        const std::uint32_t base = c.theme < defaultThemeColors().size() ? defaultThemeColors()[c.theme] : 0;
        return applyTint(base, c.tint);
    }
    return applyTint(c.argb & 0xFFFFFF, c.tint);
}

void XlsPalette::request(const Color& c)
{
    // Indexes 64 and up, and Auto, are not recorded. RGB and theme colours are counted under their
    // resolved RGB, so two colours that resolve to the same RGB share one count and one slot.
    if (c.kind == Color::Kind::Indexed && c.indexed < 64)
        m_indexedInUse[c.indexed < 8 ? c.indexed + 8u : c.indexed] = true;  // 0-7 repeat 8-15
    else if (c.kind == Color::Kind::Rgb || c.kind == Color::Kind::Theme)
        ++m_requested[resolveRgb(c)];
}

void XlsPalette::assignSlots()
{
    // Colours already in the palette keep their slot; the others take slots from the end of the
    // palette that no colour in use needs, most used colours first.
    std::vector<bool> taken(64, false);
    // Slots 0-7 are never set here, because request maps those indexes to 8-15.
    for (std::size_t i = 0; i < 64; ++i)
        taken[i] = m_indexedInUse[i];
    std::vector<std::pair<unsigned, std::uint32_t>> missing;
    for (const auto& [rgb, uses] : m_requested) {
        // The first slot that already holds the colour is the one used.
        auto it = std::find(m_colors.begin(), m_colors.end(), rgb);
        if (it != m_colors.end()) {
            const auto index = std::uint16_t(8 + (it - m_colors.begin()));
            m_assigned[rgb] = index;
            taken[index] = true;
        } else {
            missing.push_back({uses, rgb});
        }
    }
    // Most-used colours come first. Ties keep the std::map order, which is ascending RGB.
    std::stable_sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int slot = 63;
    for (const auto& [uses, rgb] : missing) {
        // Walks down from 63 past slots that are taken. Example: if index 63 is in use as an
        // indexed colour, the first missing colour lands in 62.
        while (slot >= 16 && taken[std::size_t(slot)])
            --slot;
        // Colours left over get no m_assigned entry, so indexFor gives them the nearest slot.
        if (slot < 16)
            break;  // the basic eight colours stay; the rest map to the nearest colour
        m_colors[std::size_t(slot - 8)] = rgb;
        m_assigned[rgb] = std::uint16_t(slot);
        taken[std::size_t(slot)] = true;
        --slot;
    }
}

std::uint16_t XlsPalette::indexFor(const Color& c, std::uint16_t autoIndex) const
{
    switch (c.kind) {
    case Color::Kind::Auto: return autoIndex;
    case Color::Kind::Indexed: return c.indexed < 64 ? c.indexed : autoIndex;
    case Color::Kind::Rgb:
    case Color::Kind::Theme: break;
    }
    const std::uint32_t rgb = resolveRgb(c);
    if (auto it = m_assigned.find(rgb); it != m_assigned.end())
        return it->second;
    // The strict < keeps the lowest index among equally near slots. 8 is the result only if no
    // slot is nearer than ~0u.
    std::uint16_t best = 8;
    unsigned bestDistance = ~0u;
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        const unsigned d = distance(rgb, m_colors[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::uint16_t(8 + i);
        }
    }
    return best;
}

std::vector<std::uint8_t> XlsPalette::recordData() const
{
    if (m_colors == kDefaultPalette)
        return {};
    std::vector<std::uint8_t> out;
    // The slot count, 56, followed by 4 bytes per slot: 226 bytes in all.
    le::put16(out, std::uint16_t(m_colors.size()));
    for (std::uint32_t rgb : m_colors) {
        out.push_back(std::uint8_t(rgb >> 16));
        out.push_back(std::uint8_t(rgb >> 8));
        out.push_back(std::uint8_t(rgb));
        out.push_back(0);
    }
    return out;
}

} // namespace sheet::io::xls
