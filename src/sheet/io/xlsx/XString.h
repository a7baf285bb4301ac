#pragma once

#include <string>
#include <string_view>

namespace sheet::io::xlsx {

// Spreadsheet text stores characters XML cannot carry as "_xHHHH_" (a carriage return is
// "_x000D_", a literal "_x" sequence is escaped as "_x005F_x..."). Decodes them in place.
void decodeXString(std::string& text);

// Appends a code point below U+10000 as UTF-8.
void appendUtf8(std::string& out, unsigned cp);

} // namespace sheet::io::xlsx
