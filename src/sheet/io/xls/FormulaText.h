#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Spelling of constants inside A1 formula text, shared by the compiler and the decompiler.
namespace sheet::io::xls::formulatext {

// Shortest text that reads back to the same double ("0.1", "1E+20", "-3").
inline std::string number(double v)
{
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*G", precision, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return buf;
}

// A string literal with its quotes doubled.
inline std::string quoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace sheet::io::xls::formulatext
