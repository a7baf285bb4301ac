/*
 * Escapes UTF-8 text for the XML parts. appendEscaped copies runs of plain bytes in one append and
 * breaks a run only at a character that needs replacing. Markup characters become entities.
 * Control characters, surrogates and U+FFFE/U+FFFF become "_xHHHH_" escapes. An existing "_xHHHH_"
 * gets "_x005F" in front so decodeXString gives it back unchanged. Attributes also turn quotes,
 * tabs and newlines into entities.
 */
#include "sheet/io/xlsx/XmlOut.h"

#include "sheet/io/xlsx/XString.h"

namespace sheet::io::xlsx {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isHex(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// "_xHHHH_" starting at text[i], which a reader would decode.
bool escapeAt(std::string_view text, std::size_t i)
{
    // The check needs seven characters ('_', 'x', four hex digits, '_'), and i + 6 < size keeps
    // the last read in range.
    return i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4])
        && isHex(text[i + 5]) && text[i + 6] == '_';
}

void appendEscape(std::string& out, unsigned cp)
{
    out += "_x";
    // Four hex digits, high nibble first, so 0x1F gives "_x001F_". Only the low 16 bits are used,
    // which holds every value passed in this file.
    out += kHex[(cp >> 12) & 15];
    out += kHex[(cp >> 8) & 15];
    out += kHex[(cp >> 4) & 15];
    out += kHex[cp & 15];
    out += '_';
}

bool continuation(std::string_view text, std::size_t i)
{
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence at text[i] and its code point; 0 when the bytes are not one.
// Encoded surrogates are accepted here so they can be escaped.
std::size_t decodeUtf8(std::string_view text, std::size_t i, unsigned& cp)
{
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    // Lead bytes C0 and C1, and F5 and up, fall to the else branch and give 0, as do bare
    // continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if (!continuation(text, i + k))
            return 0;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // The C2 lower bound already rules out two-byte overlongs, so only three- and four-byte forms
    // need this check; E0 80 80 decodes to 0 and is rejected.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    return overlong || cp > 0x10FFFF ? 0 : n;
}

void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    std::size_t plain = 0;  // start of the run not yet copied
    // flush copies text[plain, i); the caller then moves plain past whatever it replaced.
    auto flush = [&](std::size_t i) {
        out.append(text.data() + plain, i - plain);
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            unsigned cp = 0;
            const std::size_t n = decodeUtf8(text, i, cp);
            if (n == 0) {  // a stray byte
                flush(i);
                // A byte that starts no valid sequence is re-encoded as the code point of its
                // value, so a lone 0xE9 becomes C3 A9 (U+00E9) and the output stays valid UTF-8.
                appendUtf8(out, b);
                plain = ++i;
                continue;
            }
            // Any other valid character stays in the plain run and is copied as it is.
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
                flush(i);
                appendEscape(out, cp);
                plain = i + n;
            }
            i += n;
            continue;
        }
        const char* entity = nullptr;
        switch (b) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        // In text content, quotes, tabs and newlines stay literal; in attributes they become
        // entities, since attribute value normalisation would turn tab and newline into spaces.
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        // Only the prefix is inserted and plain stays at i, so the original sequence follows:
        // "_x000D_" comes out as "_x005F_x000D_".
        case '_':
            if (escapeAt(text, i)) {
                flush(i);
                out += "_x005F";
                plain = i;
            }
            break;
        default:
            // Other control bytes, carriage return included, are escaped: 0x0D becomes "_x000D_".
            if (b < 0x20) {
                flush(i);
                appendEscape(out, b);
                plain = i + 1;
            }
            break;
        }
        if (entity) {
            flush(i);
            out += entity;
            plain = i + 1;
        }
        ++i;
    }
    flush(text.size());
}

} // namespace

void appendXmlText(std::string& out, std::string_view text)
{
    appendEscaped(out, text, false);
}

void appendXmlAttribute(std::string& out, std::string_view text)
{
    appendEscaped(out, text, true);
}

std::string xmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text, false);
    return out;
}

bool needsSpacePreserve(std::string_view text)
{
    auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    // Leading or trailing whitespace is what a reader may drop without xml:space="preserve"; empty
    // text needs none.
    return !text.empty() && (space(text.front()) || space(text.back()));
}

} // namespace sheet::io::xlsx
