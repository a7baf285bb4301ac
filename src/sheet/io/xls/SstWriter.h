#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheet::io::xls {

class BiffRecordWriter;

// Writes the shared string table (SST with its CONTINUE records) and its index (EXTSST).
// A string's header and first character stay in one record; where the characters go on in a
// CONTINUE record, that record starts with the flags byte again, and a 16-bit character is
// never cut.
class SstWriter {
public:
    // `strings` in index order (UTF-8); `totalUses` counts the cells that refer to them.
    static void write(BiffRecordWriter& w, const std::vector<const std::string*>& strings, std::uint32_t totalUses);
};

} // namespace sheet::io::xls
