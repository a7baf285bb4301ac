#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sheet {
class Workbook;
}

namespace sheet::io::xls {

// Writes a workbook as a BIFF8 .xls file: the Workbook stream (globals, then one substream per
// worksheet) inside a compound file. Content outside the 65,536 x 256 grid is refused
// (OutsideGrid); formats outside it are left out. A formula the compiler cannot express is
// written as its cached value.
class XlsWriter {
public:
    explicit XlsWriter(const Workbook& book) : m_book(book) {}

    // Throws SheetError: OutsideGrid, InvalidName, InvalidArgument, LimitExceeded, Io.
    void write(const std::filesystem::path& path) const;
    std::vector<std::uint8_t> fileBytes() const;
    std::vector<std::uint8_t> workbookStream() const;

private:
    void validate() const;
    const Workbook& m_book;
};

} // namespace sheet::io::xls
