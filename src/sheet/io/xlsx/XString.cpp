/*
 * Decodes the _xHHHH_ escapes that xlsx uses for characters XML cannot carry, writing each one as
 * UTF-8. appendUtf8 encodes at most three bytes, which covers every value that four hex digits can
 * hold.
 */
#include "sheet/io/xlsx/XString.h"

#include <cstring>

namespace sheet::io::xlsx {

namespace {

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

} // namespace

void appendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void decodeXString(std::string& text)
{
    // Text without "_x" is left as it is and not copied.
    std::size_t i = text.find("_x");
    if (i == std::string::npos)
        return;
    std::string out(text, 0, i);
    while (i < text.size()) {
        // An escape needs seven characters, underscore to underscore. For example, "_x000D_" gives
        // cp 13 and becomes a carriage return, and i moves past all seven.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned cp = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int v = hexValue(text[i + k]);
                if (v < 0) {
                    hex = false;
                    break;
                }
                cp = cp * 16 + unsigned(v);
            }
            // Surrogate halves cannot stand alone in UTF-8.
            if (hex && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, cp);
                i += 7;
                continue;
            }
        }
        // Anything that is not a valid escape, including a surrogate value or a non-hex digit as
        // in "_x12G4_", is copied one character at a time.
        out += text[i++];
    }
    text = std::move(out);
}

} // namespace sheet::io::xlsx
