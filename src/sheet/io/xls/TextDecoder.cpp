/*
 * Turns 8-bit text into UTF-8. All-ASCII input and a few fixed code pages are widened byte by byte
 * as Latin-1. Any other code page goes through iconv when the platform has it. Every failure to
 * open or run the converter also falls back to Latin-1, so the function always returns text and
 * never throws.
 */
#include "sheet/io/xls/TextDecoder.h"

#include "sheet/io/cfb/Utf16.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define SHEET_HAVE_ICONV 1
#endif

namespace sheet::io::xls {

namespace {

std::string latin1(const std::string& bytes)
{
    std::string out;
    utf16::appendLatin1(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return out;
}

bool isAscii(const std::string& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string decodeCodePage(const std::string& bytes, std::uint16_t codePage)
{
    // All-ASCII input and these listed code pages skip the converter entirely.
    if (isAscii(bytes) || codePage == 1200 || codePage == 1252 || codePage == 367 || codePage == 0x8000)
        return latin1(bytes);
#ifdef SHEET_HAVE_ICONV
    const std::string from = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return latin1(bytes);
    // The buffer holds four output bytes per input byte, plus four. If that still fell short,
    // iconv would return -1 and the text would be read as Latin-1.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return latin1(bytes);
    // outLeft is the part of the buffer iconv left unused, so trimming it keeps only the converted
    // bytes.
    out.resize(out.size() - outLeft);
    return out;
#else
    return latin1(bytes);
#endif
}

} // namespace sheet::io::xls
