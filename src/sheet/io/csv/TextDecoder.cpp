/*
 * Converts file bytes to UTF-8. toUtf8 picks the source encoding from a byte-order mark, or from
 * whether isValidUtf8 accepts the bytes. convert runs iconv through a 16 KiB buffer, appending a
 * marker for each byte it cannot convert and resuming after that byte.
 */
#include "sheet/io/csv/TextDecoder.h"

#include "sheet/model/SheetError.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace sheet::io::csv {

namespace {

// Appended once for each input byte that iconv rejects.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

bool TextDecoder::isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // The lead byte fixes the sequence length and its payload bits; a stray continuation byte
        // (10xxxxxx) or a byte of 0xF8 and above fails.
        if ((*p & 0xE0) == 0xC0) { len = 2; cp = *p & 0x1F; }
        else if ((*p & 0xF0) == 0xE0) { len = 3; cp = *p & 0x0F; }
        else if ((*p & 0xF8) == 0xF0) { len = 4; cp = *p & 0x07; }
        else return false;
        if (std::size_t(end - p) < len)
            return false;
        for (std::size_t i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates; e.g. C0 80 decodes to 0,
        // which is below kMin[2] = 0x80.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += len;
    }
    return true;
}

std::string TextDecoder::convert(std::string_view bytes, const char* fromEncoding)
{
    iconv_t cd = iconv_open("UTF-8", fromEncoding);
    if (cd == iconv_t(-1))
        throw SheetError(ErrorKind::Unsupported, std::string("the text encoding is not available: ") + fromEncoding);
    std::string out;
    // Reserves room for moderate growth; the string still grows past it when needed.
    out.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1 << 14];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, std::size_t(dst - buffer));
        if (rc != std::size_t(-1))
            continue;
        // E2BIG only means the buffer filled; its bytes are already appended, so the loop calls
        // iconv again.
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        out += kReplacement;
        ++in;
        --inLeft;
        // Resets the converter's shift state before resuming.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

std::string TextDecoder::toUtf8(std::string_view bytes)
{
    if (startsWith(bytes, "\xFF\xFE"))
        return convert(bytes.substr(2), "UTF-16LE");
    if (startsWith(bytes, "\xFE\xFF"))
        return convert(bytes.substr(2), "UTF-16BE");
    const bool marked = startsWith(bytes, "\xEF\xBB\xBF");
    if (marked)
        bytes.remove_prefix(3);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    // With a UTF-8 mark but bad bytes, a UTF-8-to-UTF-8 pass keeps the good text and marks the bad
    // bytes.
    return convert(bytes, marked ? "UTF-8" : "GB18030");
}

} // namespace sheet::io::csv
