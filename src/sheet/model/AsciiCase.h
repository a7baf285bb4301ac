#pragma once

#include <string_view>

namespace sheet {

// Equality ignoring the case of ASCII letters only: the file formats compare their names (stream
// names, function names, sheet names in formulas) this way, whatever the locale.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Whether `s` holds `word` at offset `at`, ignoring ASCII case.
inline bool hasAtIgnoringAsciiCase(std::string_view s, std::size_t at, std::string_view word)
{
    return at <= s.size() && equalsIgnoringAsciiCase(s.substr(at, word.size()), word);
}

} // namespace sheet
