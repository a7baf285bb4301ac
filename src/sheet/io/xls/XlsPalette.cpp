#include "sheet/io/xls/XlsPalette.h"

#include "sheet/io/cfb/LittleEndian.h"

#include <algorithm>
#include <cmath>

namespace sheet::io::xls {

namespace {

constexpr std::array<std::uint32_t, 56> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// The default Office theme in the order that theme colour indexes use (light 1 first).
constexpr std::uint32_t kTheme[] = {
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
    0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080,
};

// Tint moves the colour's lightness toward black (negative) or white (positive), in HLS.
std::uint32_t applyTint(std::uint32_t rgb, double tint)
{
    if (tint == 0.0)
        return rgb;
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3);
        g = hue(p, q, h);
        b = hue(p, q, h - 1.0 / 3);
    }
    auto byte = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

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
    const std::size_t count = std::min<std::size_t>({le::get16(data), (size - 2) / 4, m_colors.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 2 + 4 * i;
        m_colors[i] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    m_customised = m_colors != kDefaultPalette;
}

std::uint32_t XlsPalette::rgbAt(std::uint16_t index) const
{
    if (index < 8)
        return kDefaultPalette[index];
    return m_colors[std::min<std::size_t>(index - 8, m_colors.size() - 1)];
}

Color XlsPalette::colorFor(std::uint16_t icv) const
{
    if (icv >= 64)
        return Color{};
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
        const std::uint32_t base = c.theme < std::size(kTheme) ? kTheme[c.theme] : 0;
        return applyTint(base, c.tint);
    }
    return applyTint(c.argb & 0xFFFFFF, c.tint);
}

void XlsPalette::request(const Color& c)
{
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
    for (std::size_t i = 0; i < 64; ++i)
        taken[i] = m_indexedInUse[i];
    std::vector<std::pair<unsigned, std::uint32_t>> missing;
    for (const auto& [rgb, uses] : m_requested) {
        auto it = std::find(m_colors.begin(), m_colors.end(), rgb);
        if (it != m_colors.end()) {
            const auto index = std::uint16_t(8 + (it - m_colors.begin()));
            m_assigned[rgb] = index;
            taken[index] = true;
        } else {
            missing.push_back({uses, rgb});
        }
    }
    std::stable_sort(missing.begin(), missing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int slot = 63;
    for (const auto& [uses, rgb] : missing) {
        while (slot >= 16 && taken[std::size_t(slot)])
            --slot;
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
