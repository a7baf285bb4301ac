/*
 * Maps characters to and from code page 936 codes one character at a time, using iconv and a fixed
 * 16-byte output buffer. ansiCode and fromAnsiCode are the base for the byte conversion, the
 * decimal code listing and the seeded XOR scrambler. Characters that cannot be converted become
 * "?".
 */
#include "workbench/Module1.h"

#include "platform/MessageBoxes.h"

#include <QStringList>

#include <cerrno>
#include <iconv.h>
#include <limits>
#include <random>

namespace workbench {

namespace {

constexpr const char* kAnsiCodePage = "CP936";

// One conversion of a short piece; false when iconv cannot convert all of it.
bool convert(const char* to, const char* from, const QByteArray& in, QByteArray& out)
{
    // A fresh converter is opened and closed on each call, so no state is carried between
    // characters.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // iconv needs a writable input pointer, so the const input is copied first.
    QByteArray input = in;
    char* inPtr = input.data();
    size_t inLeft = size_t(input.size());
    char buffer[16];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Flush any shift state; none for these code pages, but harmless.
    const bool ok = result != size_t(-1) && inLeft == 0 && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (ok)
        out = QByteArray(buffer, int(sizeof buffer - outLeft));
    return ok;
}

} // namespace

Module1::Module1(platform::MessageBoxes& messages, QWidget* parent)
    : m_messages(messages), m_parent(parent)
{
}

int Module1::ansiCode(QChar character)
{
    const char16_t unit = character.unicode();
    if (unit < 0x80)
        return unit;
    QByteArray bytes;
    // A lone surrogate half cannot be converted on its own, so characters outside the BMP give 63.
    if (character.isSurrogate()
        || !convert(kAnsiCodePage, "UTF-16LE", QByteArray(reinterpret_cast<const char*>(&unit), 2), bytes)
        || bytes.isEmpty() || bytes.size() > 2)
        return '?';
    if (bytes.size() == 1)
        return static_cast<unsigned char>(bytes[0]);
    // Two bytes form a big-endian word read as signed: bytes 0xB0 0xA1 give 0xB0A1, which is 45217
    // or -20319 as int16.
    const auto word = std::uint16_t((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]));
    return static_cast<std::int16_t>(word);
}

QChar Module1::fromAnsiCode(int code)
{
    // Negative codes are turned back into their 16-bit word, so -20319 becomes 0xB0A1 and is split
    // into the two bytes 0xB0 then 0xA1.
    const auto word = static_cast<std::uint16_t>(code);
    if (word < 0x80)
        return QChar(char16_t(word));
    QByteArray bytes;
    if (word < 0x100)
        bytes.append(char(word));
    else
        bytes.append(char(word >> 8)).append(char(word & 0xFF));
    QByteArray utf16;
    if (!convert("UTF-16LE", kAnsiCodePage, bytes, utf16) || utf16.size() != 2)
        return QLatin1Char('?');
    return QChar(char16_t(static_cast<unsigned char>(utf16[0]) | (static_cast<unsigned char>(utf16[1]) << 8)));
}

QByteArray Module1::toAnsi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar character : text) {
        // The code is cast back to a 16-bit word; the high byte is written only when it is
        // nonzero, so a single-byte code such as 0xE9 writes one byte.
        const auto word = static_cast<std::uint16_t>(ansiCode(character));
        if (word >= 0x100)
            bytes.append(char(word >> 8));
        bytes.append(char(word & 0xFF));
    }
    return bytes;
}

QString Module1::TextToCodes(const QString& text)
{
    if (text.isEmpty()) {
        m_messages.show(m_parent, QStringLiteral("字符串不能为空 "));
        return {};
    }
    QStringList codes;
    codes.reserve(text.size());
    for (QChar character : text)
        codes << QString::number(ansiCode(character));
    return codes.join(QLatin1Char(' '));
}

QString Module1::ScrambleText(const QString& text, std::int32_t& seed)
{
    // The absolute value of INT32_MIN overflows int32, so that seed is refused before the
    // negation.
    if (seed == std::numeric_limits<std::int32_t>::min()) {
        m_messages.show(m_parent, QStringLiteral("6\\溢出"));
        return {};
    }
    if (seed < 0)
        seed = -seed;
    // Restarted on every call, so a result depends only on the text and the seed.
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    const auto draw = [&generator] {
        for (;;) {
            const double unit = double(generator()) / 4294967296.0;  // [0, 1)
            // unit * 64 lies in 0..63, and only draws from 1 to 31 are kept; the rest are drawn
            // again, so each kept number is uniform over that window.
            const int k = static_cast<int>(unit * kScale);
            if (k >= kWindowLow && k <= kWindowHigh)
                return k;
        }
    };
    QString result;
    result.reserve(text.size());
    for (QChar character : text)
        result.append(fromAnsiCode(ansiCode(character) ^ draw()));
    return result;
}

} // namespace workbench
