#pragma once

#include "sheet/io/xlsx/Deflater.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sheet::io::xlsx {

// The only part of the writer that knows about zip: collects the deflated members in package
// order and writes the archive, handing libzip the deflated bytes as they are (no second
// compression). Throws SheetError(Io) when the file cannot be written.
class XlsxPackager {
public:
    void add(std::string name, DeflatedMember member);
    void write(const std::filesystem::path& path);

private:
    std::vector<std::pair<std::string, DeflatedMember>> m_members;
};

} // namespace sheet::io::xlsx
