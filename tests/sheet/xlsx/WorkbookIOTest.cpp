/*
 * Tests the workbook entry points that pick a format from the file itself: readWorkbook and
 * readWorksheetNames on the way in, and writeWorkbook on the way out. writeWorkbook goes through a
 * temporary file beside the target. Each test works in its own TempDir and passes a fresh
 * SharedTables to every read. Failures are checked by ErrorKind: a failed write must leave any old
 * file as it was and no temporary file behind. The out-of-room test lowers the process file-size
 * limit and ignores SIGXFSZ, and restores both afterwards.
 */
#include "TempDir.h"
#include "XlsxFixture.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace sheet;
using namespace sheet::testing;

namespace {

// Turns a failed read into the kind of its SheetError so a test can check it in one line; a read
// that succeeds is itself a test failure, and Io is returned only so the caller's comparison still
// has a value.
ErrorKind readError(const std::filesystem::path& path)
{
    SharedTables tables;
    try {
        io::readWorkbook(path, tables);
    } catch (const SheetError& e) {
        return e.kind();
    }
    ADD_FAILURE() << path << " read without an error";
    return ErrorKind::Io;
}

TEST(WorkbookIO, ChoosesTheReaderByContentNotByName)
{
    TempDir dir;
    // An .xlsx package saved under an .xls name opens as what it is.
    XlsxFixture().sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>").write(dir / "misnamed.xls");
    SharedTables tables;
    // The .xls extension is ignored because the bytes are a zip package, so the XLSX reader is
    // chosen and format() reports Xlsx.
    auto book = io::readWorkbook(dir / "misnamed.xls", tables);
    ASSERT_EQ(book->sheetCount(), 1u);
    EXPECT_EQ(book->format(), FileFormat::Xlsx);
    EXPECT_EQ(book->sheet(0).cell(0, 0)->v.number, 5);
}

TEST(WorkbookIO, TextIsReadOnlyAsCsv)
{
    TempDir dir;
    // The same text is accepted only under a .csv name; under .txt or .xlsx it is rejected as
    // NotAWorkbook, not read as CSV.
    writeBytes(dir / "list.csv", "a,1\n");
    writeBytes(dir / "list.txt", "a,1\n");
    writeBytes(dir / "fake.xlsx", "just some text");
    SharedTables tables;
    auto book = io::readWorkbook(dir / "list.csv", tables);
    EXPECT_EQ(book->format(), FileFormat::Csv);
    // A CSV gives one sheet named after the file stem.
    EXPECT_EQ(book->sheet(0).name(), "list");
    EXPECT_EQ(readError(dir / "list.txt"), ErrorKind::NotAWorkbook);
    EXPECT_EQ(readError(dir / "fake.xlsx"), ErrorKind::NotAWorkbook);
    // A missing path is NotFound, while an existing directory (next line) is NotAWorkbook.
    EXPECT_EQ(readError(dir / "missing.xlsx"), ErrorKind::NotFound);
    EXPECT_EQ(readError(dir.path()), ErrorKind::NotAWorkbook);
}

TEST(WorkbookIO, WorksheetNamesWithoutLoadingCells)
{
    TempDir dir;
    XlsxFixture()
        .sheet("汇总", "<sheetData/>")
        .sheet("图表", "", chartSheet())
        .sheet("Sheet1", "<sheetData/>")
        .write(dir / "book.xlsx");
    writeBytes(dir / "明细.csv", "1\n");
    // The chart sheet is left out, the order of the remaining sheets is kept, and non-ASCII names
    // come back unchanged.
    EXPECT_EQ(io::readWorksheetNames(dir / "book.xlsx"), (std::vector<std::string>{"汇总", "Sheet1"}));
    EXPECT_EQ(io::readWorksheetNames(dir / "明细.csv"), (std::vector<std::string>{"明细"}));
}

TEST(WorkbookIO, WritesThroughATemporaryFileBesideTheTarget)
{
    TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    book.appendSheet("S").setNumber(0, 0, 1);
    io::writeWorkbook(book, dir / "out.xlsx");
    // After the write the directory must hold only the target, so the temporary file has been
    // renamed or removed.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.xlsx"}) << "a temporary file was left behind";
    const auto perms = std::filesystem::status(dir / "out.xlsx").permissions();
    // The result must at least be readable by its owner.
    EXPECT_NE(perms & std::filesystem::perms::owner_read, std::filesystem::perms::none);
    // A round trip through readWorkbook returns the number that was written.
    EXPECT_EQ(io::readWorkbook(dir / "out.xlsx", tables)->sheet(0).cell(0, 0)->v.number, 1);
}

TEST(WorkbookIO, FailedWriteLeavesNothingAndKeepsTheOldFile)
{
    TempDir dir;
    SharedTables tables;
    Workbook bad(tables, FileFormat::Xlsx);
    // The test expects writing a sheet named "a/b" to throw, which gives a workbook whose write is
    // bound to fail.
    bad.appendSheet("a/b");
    writeBytes(dir / "keep.xlsx", "old");
    EXPECT_THROW(io::writeWorkbook(bad, dir / "keep.xlsx"), SheetError);
    // The old bytes are untouched and the directory still holds one entry, so no temporary file
    // was left.
    EXPECT_EQ(readBytes(dir / "keep.xlsx"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    try {
        io::writeWorkbook(bad, dir / "no-such-folder" / "x.xlsx");
        ADD_FAILURE() << "no error";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Io);
    }
    try {
        // A .csv target is refused as Unsupported rather than with the error for the bad sheet
        // name.
        io::writeWorkbook(bad, dir / "x.csv");
        ADD_FAILURE() << "no error";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
    }
}

// A disk that fills up part way through the result: the error is reported and neither the
// result nor its temporary file is left, whatever the format.
TEST(WorkbookIO, AWriteThatRunsOutOfRoomLeavesNothing)
{
    TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("S");
    // 60,000 rows of a number and a string, so that both formats grow well past the 64 KiB limit
    // set below.
    for (RowIndex r = 0; r < 60'000; ++r) {
        ws.setNumber(r, 0, r * 1.25);
        ws.setString(r, 1, "text " + std::to_string(r));
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ would end the process once a write goes past RLIMIT_FSIZE; ignored, the
    // write fails with EFBIG instead, which writeWorkbook must report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    for (const char* name : {"full.xlsx", "full.xls"}) {
        rlimit small = saved;
        // Only the soft limit is lowered and the hard limit is kept, so the setrlimit call after
        // the write can raise it back.
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Starts as a kind the write should never report, so a missing throw cannot pass as Io.
        ErrorKind kind = ErrorKind::InvalidArgument;
        try {
            io::writeWorkbook(book, dir / name);
            ADD_FAILURE() << name << ": no error";
        } catch (const SheetError& e) {
            kind = e.kind();
        }
        // The limit is restored before the checks, so the directory scan and the next format's
        // setup run without it.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(kind, ErrorKind::Io) << name;
        // Zero entries: neither the partial result nor its temporary file may survive.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0) << name << ": something was left";
    }
    std::signal(SIGXFSZ, oldSignal);
}

} // namespace
