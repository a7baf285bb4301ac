/*
 * Chooses a reader by a file's first bytes rather than its name. ZIP archives go to the xlsx
 * reader, and compound files go to the encrypted-package or xls reader. Anything else is read as
 * CSV only when its extension is .csv. Writing is chosen by extension and goes into a temporary
 * file beside the target, which is renamed over the target only after the writer returns. The
 * non-const writeWorkbook recomputes every formula before handing the book to the const one.
 */
#include "sheet/io/WorkbookIO.h"

#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/io/cfb/CompoundFileReader.h"
#include "sheet/io/crypto/EncryptedPackage.h"
#include "sheet/io/csv/CsvIO.h"
#include "sheet/io/csv/CsvReader.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SheetError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace sheet::io {

namespace {

enum class Container { Zip, Compound, Text };

Container containerOf(const std::filesystem::path& path)
{
    // The error_code form keeps a missing path from throwing; the exists test then turns it into
    // SheetError.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw SheetError(ErrorKind::NotFound, "the file does not exist", path.string());
    if (!std::filesystem::is_regular_file(status))
        throw SheetError(ErrorKind::NotAWorkbook, "not a file", path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SheetError(ErrorKind::Io, "the file cannot be opened", path.string());
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::size_t got = std::size_t(in.gcount());
    if (got >= 4 && head[0] == 'P' && head[1] == 'K'
        && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6) || (head[2] == 7 && head[3] == 8)))
        return Container::Zip;
    if (cfb::CompoundFileReader::hasSignature(head, got))
        return Container::Compound;
    return Container::Text;
}

std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return ext;
}

[[noreturn]] void notAWorkbook(const std::filesystem::path& path)
{
    throw SheetError(ErrorKind::NotAWorkbook, "the file is neither a workbook nor comma-separated text", path.string());
}

// A new file beside `target`, with the permissions a plain new file would get.
std::filesystem::path createTemporaryBeside(const std::filesystem::path& target)
{
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    const std::string suffix = ".tmp";
    // A hidden name in the target's folder keeps the final rename within one folder. mkstemps
    // replaces the six X's and leaves the .tmp suffix of the given length in place.
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX" + suffix)).string();
    const int fd = mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0)
        throw SheetError(ErrorKind::Io, std::string("cannot create a file in the folder: ") + std::strerror(errno), dir.string());
    // umask can only be read by setting it, so it is set to 0 and restored at once. The file,
    // created by mkstemps for its owner only, then gets 0666 less the mask.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return pattern;
}

} // namespace

std::unique_ptr<Workbook> readWorkbook(const std::filesystem::path& path, SharedTables& tables)
{
    switch (containerOf(path)) {
    case Container::Zip:
        return xlsx::readXlsx(path, tables);
    case Container::Compound:
        // A compound file may be an encrypted .xlsx/.xlsm rather than an .xls.
        if (crypto::isEncryptedPackage(path))
            return crypto::readEncryptedPackage(path, tables);
        return xls::readXls(path, tables);
    case Container::Text:
        break;
    }
    // Text files are read only when named .csv, in any letter case.
    if (lowerExtension(path) != ".csv")
        notAWorkbook(path);
    return csv::readCsv(path, tables);
}

std::vector<std::string> readWorksheetNames(const std::filesystem::path& path)
{
    switch (containerOf(path)) {
    case Container::Zip:
        return xlsx::readXlsxSheetNames(path);
    case Container::Compound:
        if (crypto::isEncryptedPackage(path))
            return crypto::readEncryptedPackageSheetNames(path);
        return xls::readXlsSheetNames(path);
    case Container::Text:
        break;
    }
    if (lowerExtension(path) != ".csv")
        notAWorkbook(path);
    return {csv::CsvReader::sheetNameFor(path.stem().string())};
}

void writeWorkbook(const Workbook& book, const std::filesystem::path& path)
{
    const std::string ext = lowerExtension(path);
    if (ext != ".xlsx" && ext != ".xls")
        throw SheetError(ErrorKind::Unsupported, "workbooks are written as .xlsx or .xls only", path.string());

    const std::filesystem::path temp = createTemporaryBeside(path);
    try {
        if (ext == ".xlsx")
            xlsx::writeXlsx(book, temp);
        else
            xls::writeXls(book, temp);
        std::error_code ec;
        // On one filesystem, rename replaces the target in one step, so the path holds either the
        // old workbook or the new one.
        std::filesystem::rename(temp, path, ec);
        if (ec)
            throw SheetError(ErrorKind::Io, "cannot put the written workbook in place: " + ec.message(), path.string());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
}

void writeWorkbook(Workbook& book, const std::filesystem::path& path)
{
    // as_const selects the const overload, so this call does not recurse.
    formula::eval::recalculate(book);
    writeWorkbook(std::as_const(book), path);
}

} // namespace sheet::io
