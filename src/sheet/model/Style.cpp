/*
 * Gives each distinct font, fill, border, number format code and style a stable id. It turns the
 * value into a byte-string key and looks that key up in a per-kind hash map. A new key appends the
 * value to that kind's deque, so the id is its position. The constructor seeds the defaults in a
 * fixed order so the first ids land where the header says. isDateFormat is a separate scan of
 * format code text.
 */
#include "sheet/model/Style.h"

#include <cstring>

namespace sheet {

namespace {

// Interning keys: the raw bytes of every field, so equal values give equal keys.
void put(std::string& k, const void* p, std::size_t n) { k.append(static_cast<const char*>(p), n); }
template <class T> void put(std::string& k, const T& v) { put(k, &v, sizeof v); }

// Fields are appended one at a time rather than as the whole struct, so padding bytes between them
// never reach the key.
void putColor(std::string& k, const Color& c)
{
    put(k, c.kind);
    put(k, c.argb);
    put(k, c.theme);
    put(k, c.indexed);
    put(k, c.tint);
}

std::string key(const Font& f)
{
    // The name ends at a zero byte, which keeps its text apart from the fixed-size fields that
    // follow.
    std::string k = f.name;
    k += '\0';
    put(k, f.size); put(k, f.bold); put(k, f.italic); put(k, f.strike);
    put(k, f.underline); put(k, f.vertAlign); putColor(k, f.color);
    put(k, f.family); put(k, f.charset);
    return k;
}

std::string key(const Fill& f)
{
    std::string k;
    put(k, f.pattern); putColor(k, f.fg); putColor(k, f.bg);
    return k;
}

void putLine(std::string& k, const BorderLine& l) { put(k, l.style); putColor(k, l.color); }

std::string key(const Border& b)
{
    std::string k;
    putLine(k, b.left); putLine(k, b.right); putLine(k, b.top); putLine(k, b.bottom); putLine(k, b.diagonal);
    put(k, b.diagonalUp); put(k, b.diagonalDown);
    return k;
}

std::string key(const Style& s)
{
    std::string k;
    put(k, s.numFmt); put(k, s.font); put(k, s.fill); put(k, s.border);
    const Alignment& a = s.alignment;
    put(k, a.horizontal); put(k, a.vertical); put(k, a.wrap); put(k, a.shrink);
    put(k, a.indent); put(k, a.rotation); put(k, a.readingOrder);
    put(k, s.locked); put(k, s.hidden);
    return k;
}

template <class T>
std::uint32_t internInto(std::deque<T>& items, std::unordered_map<std::string, std::uint32_t>& index,
                         const T& value, std::string k)
{
    // try_emplace offers the next position as the id; when the key is already present, the map and
    // deque stay unchanged and the older id comes back, so interning a value twice gives one id.
    auto [it, inserted] = index.try_emplace(std::move(k), std::uint32_t(items.size()));
    if (inserted)
        items.push_back(value);
    return it->second;
}

} // namespace

StyleTable::StyleTable()
{
    // Every table is empty here, so each first call yields id 0 and the second fill gets id 1.
    internFont(Font{});
    internFill(Fill{});
    Fill gray125;
    gray125.pattern = 17;
    internFill(gray125);
    internBorder(Border{});
    internNumFmt("General");
    intern(Style{});
}

std::uint32_t StyleTable::internFont(const Font& f) { return internInto(m_fonts, m_fontIndex, f, key(f)); }
std::uint32_t StyleTable::internFill(const Fill& f) { return internInto(m_fills, m_fillIndex, f, key(f)); }
std::uint32_t StyleTable::internBorder(const Border& b) { return internInto(m_borders, m_borderIndex, b, key(b)); }
std::uint32_t StyleTable::internNumFmt(const std::string& code) { return internInto(m_numFmts, m_numFmtIndex, code, code); }
std::uint32_t StyleTable::intern(const Style& s) { return internInto(m_styles, m_styleIndex, s, key(s)); }

bool StyleTable::isDateFormat(const std::string& code)
{
    bool inQuote = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (inQuote) {
            if (ch == '"')
                inQuote = false;
            continue;
        }
        switch (ch) {
        case '"': inQuote = true; break;
        // Each of these takes the following character literally, so that character is skipped:
        // "\\d0" is not a date format.
        case '\\': case '_': case '*': ++i; break;
        case '[': {
            // "[h]:mm" finds inner "h" and returns true; "[Red]0" jumps past its bracket and, with
            // no date letter left, gives false; an unclosed "[" gives false at once.
            const auto close = code.find(']', i);
            if (close == std::string::npos)
                return false;
            const std::string inner = code.substr(i + 1, close - i - 1);
            if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'H' || inner[0] == 'm' || inner[0] == 'M'
                                   || inner[0] == 's' || inner[0] == 'S'))
                return true;
            i = close;
            break;
        }
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
            return true;
        default: break;
        }
    }
    // "General" and "0.00%" end here.
    return false;
}

} // namespace sheet
