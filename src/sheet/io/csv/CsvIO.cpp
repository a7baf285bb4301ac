#include "sheet/io/csv/CsvIO.h"

#include "sheet/io/csv/CsvReader.h"
#include "sheet/io/csv/TextDecoder.h"
#include "sheet/model/SheetError.h"

#include <fstream>

namespace sheet::io::csv {

namespace {

// A text file larger than this is no worksheet we load: the sheet it makes takes a few times
// the file's size, and a merge holds one source next to the result.
constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t(256) << 20;

std::string readFileBytes(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        throw SheetError(std::filesystem::exists(path) ? ErrorKind::Io : ErrorKind::NotFound,
                         "cannot read the file: " + ec.message(), path.string());
    if (size > kMaxCsvBytes)
        throw SheetError(ErrorKind::LimitExceeded, "the text file is larger than a worksheet can hold", path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SheetError(ErrorKind::Io, "cannot open the file", path.string());
    std::string bytes(std::size_t(size), '\0');
    in.read(bytes.data(), std::streamsize(size));
    bytes.resize(std::size_t(in.gcount()));
    if (in.bad())
        throw SheetError(ErrorKind::Io, "cannot read the file", path.string());
    return bytes;
}

} // namespace

std::unique_ptr<Workbook> readCsv(const std::filesystem::path& path, SharedTables& tables)
{
    const std::string text = TextDecoder::toUtf8(readFileBytes(path));
    auto book = std::make_unique<Workbook>(tables, FileFormat::Csv, path);
    Worksheet& sheet = book->appendSheet(CsvReader::sheetNameFor(path.stem().string()));
    CsvReader(sheet).read(text);
    return book;
}

} // namespace sheet::io::csv
