// Workbooks encrypted with the default password open without asking, so they are read; any
// other password is a refusal with that reason. The fixtures are encrypted by a script whose
// output msoffcrypto-tool, an independent decryptor, must accept.
#include "XlsTestSupport.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/io/xls/XlsWriter.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::io;

namespace {

// Fixtures encrypted with this password must open; any other password must be refused.
const std::string kDefault = "VelvetSweatshop";

bool haveTools()
{
    // All four Python modules must be importable for the fixture script to run; otherwise the test
    // is skipped.
    return xlstest::pythonHas("msoffcrypto") && xlstest::pythonHas("cryptography") && xlstest::pythonHas("openpyxl")
           && xlstest::pythonHas("xlrd");
}

// Builds a compound file in memory whose streams hold the bytes of the given files, added in the
// order given.
std::vector<std::uint8_t> compoundFile(std::initializer_list<std::pair<std::string, std::filesystem::path>> streams)
{
    cfb::CompoundFileWriter file;
    for (const auto& [name, path] : streams)
        file.addStream(name, xlstest::readFile(path));
    return file.build();
}

// Reads the workbook expecting a refusal whose message mentions the password. NotOpen comes back
// when nothing is thrown, a kind no caller expects, so the caller's comparison fails.
ErrorKind refusal(const std::filesystem::path& path)
{
    try {
        SharedTables tables;
        readWorkbook(path, tables);
    } catch (const SheetError& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
        return e.kind();
    }
    return ErrorKind::NotOpen;
}

TEST(EncryptedWorkbook, XlsxOpensWithTheDefaultPasswordOnly)
{
    if (!haveTools())
        GTEST_SKIP() << "python3-msoffcrypto-tool or python3-cryptography missing";
    xlstest::TempDir dir;
    // Each encryption method is tried once with the default password and once with another.
    for (const auto& [method, password] : {std::pair{"agile", kDefault}, std::pair{"agile", std::string("open sesame")},
                                           std::pair{"standard", kDefault}, std::pair{"standard", std::string("nope")}}) {
        SCOPED_TRACE(std::string(method) + " " + password);
        // The script writes the EncryptionInfo and EncryptedPackage contents to two files, which
        // are then wrapped in one compound file under those stream names.
        const auto made = xlstest::runPython("encrypt_fixture.py", {method, password, (dir / "plain.xlsx").string(),
                                                                    (dir / "info").string(), (dir / "package").string()});
        ASSERT_EQ(made.status, 0) << made.output;
        const auto locked = dir / "locked.xlsx";
        xlstest::writeFile(locked, compoundFile({{"EncryptionInfo", dir / "info"}, {"EncryptedPackage", dir / "package"}}));
        // Decrypting with the independent tool first shows the fixture itself is sound, so a later
        // mismatch belongs to this reader.
        const auto check = xlstest::runPython("encrypt_fixture.py", {"decrypt", password, locked.string(),
                                                                     (dir / "check.xlsx").string()});
        ASSERT_EQ(check.status, 0) << check.output;
        ASSERT_NE(check.output.find("Locked!A1 42"), std::string::npos) << check.output;

        // A password other than the default must end in an Encrypted refusal.
        if (password != kDefault) {
            EXPECT_EQ(refusal(locked), ErrorKind::Encrypted);
            continue;
        }
        SharedTables tables;
        std::unique_ptr<Workbook> book;
        // FAIL returns from the test, so book is never dereferenced after a failed read.
        try {
            book = readWorkbook(locked, tables);
            EXPECT_EQ(readWorksheetNames(locked), std::vector<std::string>{"Locked"});
        } catch (const SheetError& e) {
            FAIL() << e.what();
        }
        EXPECT_EQ(book->path(), locked);
        const Worksheet& ws = book->sheet(0);
        EXPECT_EQ(ws.name(), "Locked");
        // cell takes row then column: A1 holds 42, A2 holds 2.5 and B1 the string.
        ASSERT_TRUE(ws.cell(0, 0) && ws.cell(1, 0) && ws.cell(0, 1));
        EXPECT_EQ(ws.cell(0, 0)->v.number, 42);
        EXPECT_EQ(ws.cell(1, 0)->v.number, 2.5);
        EXPECT_EQ(ws.stringOf(*ws.cell(0, 1)), "secret text");
    }
}

TEST(EncryptedWorkbook, XlsOpensWithTheDefaultPasswordOnly)
{
    if (!haveTools())
        GTEST_SKIP() << "python3-msoffcrypto-tool or python3-cryptography missing";
    SharedTables tables;
    Workbook plain(tables, FileFormat::Xls);
    Worksheet& a = plain.appendSheet("First");
    // The last row index is 299, so A300 holds 299 * 1.5 = 448.5, the value the decrypt check
    // looks for.
    for (RowIndex r = 0; r < 300; ++r)  // several 1,024-byte blocks
        a.setNumber(r, 0, r * 1.5);
    a.setString(0, 1, "hidden words");
    plain.appendSheet("Second").setString(2, 2, "more");
    xlstest::TempDir dir;
    // The bare Workbook stream is kept on disk because the script encrypts that stream, not the
    // packaged file.
    xlstest::writeFile(dir / "stream", xls::XlsWriter(plain).workbookStream());
    xlstest::writeFile(dir / "plain.xls", compoundFile({{"Workbook", dir / "stream"}}));
    SharedTables plainTables;
    // The dump of the plain file is the reference that every decrypted read must equal.
    const std::string expected = xlstest::dump(*xls::readXls(dir / "plain.xls", plainTables));

    for (const auto& [method, password] : {std::pair{"rc4", kDefault}, std::pair{"rc4", std::string("open sesame")},
                                           std::pair{"rc4cryptoapi", kDefault}, std::pair{"rc4cryptoapi", std::string("nope")}}) {
        SCOPED_TRACE(std::string(method) + " " + password);
        const auto made = xlstest::runPython("encrypt_fixture.py", {method, password, (dir / "stream").string(),
                                                                    (dir / "encrypted").string()});
        ASSERT_EQ(made.status, 0) << made.output;
        const auto locked = dir / "locked.xls";
        // Only the encrypted stream is packaged, under the name Workbook.
        xlstest::writeFile(locked, compoundFile({{"Workbook", dir / "encrypted"}}));
        const auto check = xlstest::runPython("encrypt_fixture.py", {"decrypt", password, locked.string(),
                                                                     (dir / "check.xls").string()});
        ASSERT_EQ(check.status, 0) << check.output;
        ASSERT_NE(check.output.find("First!B1 'hidden words'"), std::string::npos) << check.output;
        ASSERT_NE(check.output.find("First!A300 448.5"), std::string::npos) << check.output;

        if (password != kDefault) {
            EXPECT_EQ(refusal(locked), ErrorKind::Encrypted);
            continue;
        }
        try {
            SharedTables t;
            // An empty difference means the decrypted workbook reads exactly like the plain one.
            EXPECT_EQ(xlstest::difference(expected, xlstest::dump(*xls::readXls(locked, t))), "");
            EXPECT_EQ(xls::readXlsSheetNames(locked), (std::vector<std::string>{"First", "Second"}));
        } catch (const SheetError& e) {
            // ADD_FAILURE, unlike FAIL, lets the remaining method and password pairs still run.
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
