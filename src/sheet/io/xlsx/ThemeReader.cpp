/*
 * Reads the colour scheme of a theme part as a SAX handler. startElement notes entry into
 * clrScheme, and a scheme element name then selects a slot. An srgbClr val or a sysClr lastClr
 * with six hex digits sets that slot. endElement clears the slot when the same scheme element
 * closes.
 */
#include "sheet/io/xlsx/ThemeReader.h"

#include <charconv>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

// Scheme element to the index cells use: the light and dark pairs are swapped there.
int slotOf(std::string_view name)
{
    if (name == "lt1") return 0;
    if (name == "dk1") return 1;
    if (name == "lt2") return 2;
    if (name == "dk2") return 3;
    // accent1 to accent6 map to slots 4 to 9; for example, accent3 gives 4 + 2 = 6.
    if (name.size() == 7 && name.starts_with("accent") && name[6] >= '1' && name[6] <= '6')
        return 4 + (name[6] - '1');
    if (name == "hlink") return 10;
    if (name == "folHlink") return 11;
    return -1;
}

bool parseHexRgb(const char* text, std::uint32_t& out)
{
    if (!text || std::strlen(text) != 6)
        return false;
    // from_chars must consume all six digits. Any non-hex character stops it short, and the value
    // is rejected.
    return std::from_chars(text, text + 6, out, 16).ptr == text + 6;
}

} // namespace

void ThemeReader::startElement(std::string_view name, const char** attrs)
{
    if (name == "clrScheme") {
        m_inScheme = true;
    } else if (m_inScheme && m_slot < 0) {
        // An element that names no slot leaves m_slot at -1, so its children set nothing.
        m_slot = slotOf(name);
    } else if (m_inScheme && m_slot >= 0) {
        std::uint32_t rgb = 0;
        if (name == "srgbClr" && parseHexRgb(attr(attrs, "val"), rgb))
            m_out[std::size_t(m_slot)] = rgb;
        else if (name == "sysClr" && parseHexRgb(attr(attrs, "lastClr"), rgb))
            m_out[std::size_t(m_slot)] = rgb;
    }
}

void ThemeReader::endElement(std::string_view name)
{
    if (name == "clrScheme")
        m_inScheme = false;
    else if (m_slot >= 0 && slotOf(name) == m_slot)
        m_slot = -1;
}

} // namespace sheet::io::xlsx
