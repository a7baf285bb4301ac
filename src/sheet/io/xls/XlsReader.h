#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io::xls {

// Reads the workbook stream of a compound file (BIFF8, or BIFF5/7 from Excel 5/95): the globals
// (sheets, strings, formats, links), then each worksheet. Chart, macro and module sheets are not
// worksheets and are left out. Throws SheetError: Unsupported for BIFF2-4, Encrypted for
// FILEPASS, Damaged or LimitExceeded for broken input.
class XlsReader {
public:
    explicit XlsReader(std::vector<std::uint8_t> stream) : m_stream(std::move(stream)) {}

    std::unique_ptr<Workbook> read(SharedTables& tables, const std::filesystem::path& path);
    std::vector<std::string> worksheetNames();

    // The workbook stream ("Workbook", or "Book" from Excel 5/95) of the compound file at
    // `path`, after checking for what the file holds instead (an encrypted package).
    static std::vector<std::uint8_t> workbookStream(const std::filesystem::path& path);

private:
    // Decrypts the stream when its globals hold FILEPASS and the default password opens it;
    // throws Encrypted otherwise.
    void openFilePass();

    std::vector<std::uint8_t> m_stream;
    bool m_opened = false;
};

} // namespace sheet::io::xls
