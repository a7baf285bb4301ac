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

// "_xHHHH_" at text[i].
bool escapeAt(std::string_view text, std::size_t i)
{
    if (i + 6 >= text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return false;
    for (std::size_t k = 2; k < 6; ++k)
        if (hexValue(text[i + k]) < 0)
            return false;
    return true;
}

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

} // namespace

void decodeXString(std::string& text)
{
    std::size_t i = text.find("_x");
    if (i == std::string::npos)
        return;
    std::string out(text, 0, i);
    while (i < text.size()) {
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
        out += text[i++];
    }
    text = std::move(out);
}

bool escapeXString(std::string_view text, std::string& out)
{
    auto needsEscape = [&](std::size_t i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        return (ch < 0x20 && ch != '\t' && ch != '\n') || escapeAt(text, i);
    };
    std::size_t i = 0;
    while (i < text.size() && !needsEscape(i))
        ++i;
    if (i == text.size())
        return false;
    out.assign(text.substr(0, i));
    static const char kHex[] = "0123456789ABCDEF";
    for (; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 && ch != '\t' && ch != '\n') {
            out += "_x00";
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
            out += '_';
            continue;
        }
        if (escapeAt(text, i))
            out += "_x005F";
        out += text[i];
    }
    return true;
}

} // namespace sheet::io::xlsx
