#pragma once

#include "sheet/model/SheetRules.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// The <dxfs> of a result's styles part: each distinct differential format once, numbered in
// first-use order for the rules' dxfId.
class DxfWriter {
public:
    // Safe from several threads.
    std::uint32_t index(const DifferentialFormat& format);
    // Appends <dxfs>; number formats the format table does not know are numbered from
    // `firstNumFmtId` upward.
    void write(std::string& out, std::uint32_t firstNumFmtId) const;

private:
    mutable std::mutex m_mutex;
    std::vector<DifferentialFormat> m_formats;
    std::map<std::string, std::uint32_t> m_index;
};

} // namespace sheet::io::xlsx
