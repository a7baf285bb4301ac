/*
 * Implements the sheet-name rules. A small UTF-8 decoder feeds two things: a case fold used for
 * case-insensitive name equality, and a UTF-16 length count used for the 31-unit limit. That limit
 * applies both when a name is checked and when a numbered name is built. checkSheetName tests its
 * rules in a fixed order and reports the first one broken; sheetNameProblemText turns that result
 * into a sentence for the user.
 */
#include "sheet/model/SheetName.h"

#include <cstdint>

namespace sheet {

namespace {

// Decodes one UTF-8 sequence at s[i]; advances i. A malformed byte decodes as itself.
char32_t decode(std::string_view s, std::size_t& i)
{
    // Lead bytes from 0xC0 up to 0xF8 announce one to three continuation bytes, and their low bits
    // start the code point; every other byte starts with extra = 0.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = b0;
    if (b0 >= 0xF0 && b0 < 0xF8) {
        extra = 3;
        cp = b0 & 0x07;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xC0 && b0 < 0xE0) {
        extra = 1;
        cp = b0 & 0x1F;
    }
    // A byte that is not a lead byte, or a sequence cut off by the end of the text, yields the
    // lead byte alone and advances by one, so each call always makes progress.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return b0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // A byte that is not a continuation byte also makes the lead byte count alone; the bytes
        // after it are decoded afresh on the next call.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Maps both letters of a case pair to one shared code point, e.g. 'a' (0x61) to 'A' (0x41);
// anything outside the listed ranges comes back unchanged, so only equality after folding is
// meaningful.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // Latin-1 lower-case letters sit 32 above their capitals; one code point inside the range is
    // excluded.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd code points, apart from a few runs
        // that pair odd/even; folding both to the lower of the pair suffices for equality.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    // This Cyrillic block folds onto 0x400–0x40F, 80 below it.
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 32;
    return c;
}

} // namespace

// Compares folded characters one by one; both texts must run out together, so a name that only
// begins with the other differs.
bool sameSheetName(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (fold(decode(a, i)) != fold(decode(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();)
        n += decode(utf8, i) >= 0x10000 ? 2 : 1;
    return n;
}

SheetNameProblem checkSheetName(std::string_view name)
{
    if (name.empty())
        return SheetNameProblem::Empty;
    // The checks run in this order and only the first failure is reported, e.g. an over-long name
    // that also holds a '/' reports TooLong.
    if (utf16Length(name) > kMaxSheetNameLength)
        return SheetNameProblem::TooLong;
    // A byte scan suffices: these ASCII bytes never occur inside a multi-byte UTF-8 sequence.
    for (char c : name)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']')
            return SheetNameProblem::BadCharacter;
    if (name.front() == '\'' || name.back() == '\'')
        return SheetNameProblem::EdgeApostrophe;
    // Compared without regard to case, so "HISTORY" is refused as well.
    if (sameSheetName(name, "History"))
        return SheetNameProblem::Reserved;
    return SheetNameProblem::None;
}

std::string sheetNameProblemText(SheetNameProblem problem, std::string_view name)
{
    const std::string quoted = "\"" + std::string(name) + "\"";
    switch (problem) {
    case SheetNameProblem::None: return {};
    case SheetNameProblem::Empty: return "A sheet name cannot be empty.";
    case SheetNameProblem::TooLong: return "The sheet name " + quoted + " is longer than 31 characters.";
    case SheetNameProblem::BadCharacter:
        return "The sheet name " + quoted + " contains one of the characters : \\ / ? * [ ].";
    case SheetNameProblem::EdgeApostrophe:
        return "The sheet name " + quoted + " begins or ends with an apostrophe.";
    case SheetNameProblem::Reserved: return "\"History\" is reserved and cannot name a sheet.";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string numberedSheetName(std::string_view base, int n)
{
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix is ASCII, so its byte count equals its UTF-16 units; with n = 2 it is " (2)",
    // which leaves 27 units for the base.
    const std::size_t room = kMaxSheetNameLength - suffix.size();
    std::string out;
    std::size_t units = 0;
    for (std::size_t i = 0; i < base.size();) {
        const std::size_t start = i;
        const std::size_t w = decode(base, i) >= 0x10000 ? 2 : 1;
        // Stops at the first character that no longer fits, so a UTF-8 sequence is never split; a
        // 30-letter base with n = 2 keeps 27 letters, 31 units in all.
        if (units + w > room)
            break;
        units += w;
        out.append(base.substr(start, i - start));
    }
    return out + suffix;
}

} // namespace sheet
