#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io::xls {

// Reads the BIFF8 "Workbook" stream of a compound file: the globals (sheets, strings, formats,
// links), then each worksheet. Chart, macro and module sheets are not worksheets and are left
// out. Throws SheetError: Unsupported for BIFF2-7, Encrypted for FILEPASS, Damaged or
// LimitExceeded for broken input.
class XlsReader {
public:
    explicit XlsReader(std::vector<std::uint8_t> stream) : m_stream(std::move(stream)) {}

    std::unique_ptr<Workbook> read(SharedTables& tables, const std::filesystem::path& path);
    std::vector<std::string> worksheetNames();

    // The Workbook stream of the compound file at `path`, after checking for what the file
    // holds instead (an older BIFF "Book" stream, an encrypted package).
    static std::vector<std::uint8_t> workbookStream(const std::filesystem::path& path);

private:
    std::vector<std::uint8_t> m_stream;
};

} // namespace sheet::io::xls
