/*
 * Converts between the UTF-16 code units the binary formats store and the engine's UTF-8 strings.
 * The decoders go unit by unit through appendUtf8: appendUtf16le pairs surrogates and turns lone
 * ones into U+FFFD, and appendLatin1 handles single-byte strings. In the other direction, fromUtf8
 * builds code units and unitCount sizes text in units without building it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-16 (as the binary formats store text) to and from the engine's UTF-8.
namespace sheet::io::utf16 {

inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Appends `units` UTF-16LE code units. Unpaired surrogates become U+FFFD.
inline void appendUtf16le(std::string& out, const std::uint8_t* p, std::size_t units)
{
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = char32_t(p[2 * i] | (p[2 * i + 1] << 8));
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t lo = char32_t(p[2 * i + 2] | (p[2 * i + 3] << 8));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and ++i
                // consumes the low unit.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            } else {
                // The unit after an unpaired high surrogate is not consumed, so the next pass
                // decodes it on its own.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
}

// Appends Latin-1 bytes (BIFF8 "compressed" strings store the low byte of each code unit).
inline void appendLatin1(std::string& out, const std::uint8_t* p, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (p[i] < 0x80) {
            out += char(p[i]);
        } else {
            // Bytes 0x80 to 0xFF map to U+0080 to U+00FF, which take two UTF-8 bytes: 0xE9 becomes
            // 0xC3 0xA9.
            out += char(0xC0 | (p[i] >> 6));
            out += char(0x80 | (p[i] & 0x3F));
        }
    }
}

// UTF-8 to UTF-16 code units; malformed bytes become U+FFFD.
inline std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = std::uint8_t(s[i]);
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                len = 1;
            } else {
                // Keeps only the payload bits of the lead byte: the mask is 0x1F for length 2,
                // 0x0F for 3 and 0x07 for 4.
                c = b & (0xFF >> (len + 1));
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cb = std::uint8_t(s[i + k]);
                    // A byte that is not a continuation ends the sequence early, and setting len
                    // to k leaves that byte to start the next character.
                    if ((cb & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cb & 0x3F);
                }
            }
        }
        i += len;
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF) {
            out += char16_t(0xFFFD);
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Number of UTF-16 code units the UTF-8 text needs; cheap for ASCII.
inline std::size_t unitCount(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = std::uint8_t(s[i]);
        // Counts lead bytes only: a four-byte lead needs a surrogate pair, and every other lead
        // needs one unit.
        if ((b & 0xC0) != 0x80)
            n += (b >= 0xF0) ? 2 : 1;
    }
    return n;
}

} // namespace sheet::io::utf16
