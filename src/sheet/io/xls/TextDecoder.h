#pragma once

#include <cstdint>
#include <string>

namespace sheet::io::xls {

// 8-bit text in the workbook's code page (CODEPAGE record) to UTF-8. Code pages 1200 (UTF-16,
// meaning 8-bit text is Latin-1) and 1252 are decoded directly; others through the system's
// converter where one exists, else as Latin-1.
std::string decodeCodePage(const std::string& bytes, std::uint16_t codePage);

} // namespace sheet::io::xls
