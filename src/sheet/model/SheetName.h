#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sheet {

inline constexpr std::size_t kMaxSheetNameLength = 31;  // UTF-16 code units, as both formats store

// Sheet names are unique without regard to letter case: ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic and full-width Latin letters fold; other scripts compare exactly.
bool sameSheetName(std::string_view a, std::string_view b);

// Length in UTF-16 code units of UTF-8 text (a stray byte counts as one).
std::size_t utf16Length(std::string_view utf8);

enum class SheetNameProblem {
    None,
    Empty,
    TooLong,         // more than 31 characters
    BadCharacter,    // one of : \ / ? * [ ]
    EdgeApostrophe,  // starts or ends with '
    Reserved,        // "History"
};

SheetNameProblem checkSheetName(std::string_view name);

// A sentence for the user saying why `name` cannot be used.
std::string sheetNameProblemText(SheetNameProblem problem, std::string_view name);

// "base (n)", with `base` cut (at a character boundary) so that the whole stays within 31.
std::string numberedSheetName(std::string_view base, int n);

} // namespace sheet
