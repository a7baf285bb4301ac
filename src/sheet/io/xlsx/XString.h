#pragma once

#include <string>
#include <string_view>

namespace sheet::io::xlsx {

// Spreadsheet text stores characters XML cannot carry as "_xHHHH_" (a carriage return is
// "_x000D_", a literal "_x" sequence is escaped as "_x005F_x..."). Decodes them in place.
void decodeXString(std::string& text);

// The other way, for text about to be stored: control characters XML cannot carry (all below
// 0x20 but tab and line feed; a carriage return would come back as a line feed) become
// "_xHHHH_", and a literal "_xHHHH_" gets its "_" escaped so it is not decoded on reading.
// False (and `out` untouched) when the text needs neither.
bool escapeXString(std::string_view text, std::string& out);

} // namespace sheet::io::xlsx
