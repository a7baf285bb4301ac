// The package our .xlsx writer produces: well-formed members for any XML parser, the whole
// grid, and the same bytes whatever the number of deflate threads.
#include "PythonOracle.h"
#include "TempDir.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/io/xlsx/Deflater.h"
#include "sheet/io/xlsx/XlsxWriter.h"
#include "sheet/io/zip/ZipWriter.h"
#include "sheet/model/SharedTables.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using namespace sheet;
using namespace sheet::testing;

namespace {

// Every member as stored (still deflated), by name.
std::map<std::string, std::string> storedMembers(const std::filesystem::path& path)
{
    // Opens the archive read-only with libzip. If it cannot be opened, the map comes back empty.
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        std::string bytes(st.comp_size, '\0');
        // ZIP_FL_COMPRESSED reads the raw deflated bytes. Comparing them therefore checks the
        // compressor's output itself, not just the content after inflating.
        if (zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), ZIP_FL_COMPRESSED)) {
            // The buffer starts at the compressed size and is cut to what was actually read. A
            // failed read of -1 is clamped to 0 and leaves the member empty.
            bytes.resize(std::size_t(std::max<zip_int64_t>(0, zip_fread(f, bytes.data(), bytes.size()))));
            zip_fclose(f);
        }
        out[st.name] = bytes;
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return out;
}

// A sheet of many rows with texts, numbers and formulas: several deflate chunks.
void fillLarge(SharedTables& t, Worksheet& ws, RowIndex rows)
{
    // Column A holds r*1.5. B holds "item " plus r mod 977, so the texts repeat every 977 rows. C
    // holds a formula on the same row's A cell with cached result r*3. The tables parameter is
    // unused.
    Cell cached;
    cached.type = CellType::Number;
    for (RowIndex r = 0; r < rows; ++r) {
        ws.setNumber(r, 0, r * 1.5);
        ws.setString(r, 1, "item " + std::to_string(r % 977));
        cached.v.number = r * 3.0;
        ws.setFormula(r, 2, "A" + std::to_string(r + 1) + "*2", cached);
    }
    (void)t;
}

// The same book is written with 1 and with 5 as the writer's third argument. Both the stored
// members and the whole file must be identical.
TEST(XlsxWriterPackage, SameBytesWithOneOrManyDeflateThreads)
{
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    fillLarge(t, book.appendSheet("Big"), 200'000);
    book.appendSheet("Small").setNumber(0, 0, 1);
    io::xlsx::XlsxWriter(book, dir / "one.xlsx", 1).write();
    io::xlsx::XlsxWriter(book, dir / "many.xlsx", 5).write();
    const auto one = storedMembers(dir / "one.xlsx");
    const auto many = storedMembers(dir / "many.xlsx");
    // Nine members for a two-sheet book, the same set the well-formed test lists by name.
    ASSERT_EQ(one.size(), 9u);
    // Checks that the big sheet's compressed data is far from trivial.
    EXPECT_GT(one.at("xl/worksheets/sheet1.xml").size(), 1000u);
    EXPECT_TRUE(one == many);
    EXPECT_EQ(readBytes(dir / "one.xlsx"), readBytes(dir / "many.xlsx")) << "the whole file, headers and directory too";

    SharedTables again;
    auto back = io::xlsx::readXlsx(dir / "many.xlsx", again);
    ASSERT_EQ(back->sheet(0).rowCount(), 200'000u);
    // Row index 199,999: 199,999 mod 977 = 691, so the text is "item 691", and the cached result
    // is 599,997.
    EXPECT_EQ(back->sheet(0).stringOf(*back->sheet(0).cell(199'999, 1)), "item " + std::to_string(199'999 % 977));
    EXPECT_EQ(back->sheet(0).cell(199'999, 2)->v.number, 199'999 * 3.0);
}

// testzip() returns None when every CRC matches. minidom raises on any malformed member, so the
// script stops before printing that member's line.
const char* const kWellFormed = R"PY(
import sys, zipfile, xml.dom.minidom
z = zipfile.ZipFile(sys.argv[1])
print("crc", z.testzip())
for name in sorted(z.namelist()):
    xml.dom.minidom.parseString(z.read(name))
    print("parsed", name)
)PY";

TEST(XlsxWriterPackage, EveryMemberIsWellFormedForOtherParsers)
{
    if (!pythonHas("xml.dom.minidom"))
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    // The length 18 is given explicitly because the bytes start with NUL, which would end a C
    // string. The name and the texts mix XML specials, control bytes and sequences that XML cannot
    // carry.
    Worksheet& ws = book.appendSheet("A&B <\"x\">");
    ws.setString(0, 0, std::string("\0\x01\x08\x0B\x0C\x0E\x1F\xEF\xBF\xBE\xEF\xBF\xBF\xED\xA0\x80\xFF", 18));
    ws.setFormula(0, 1, "\"\x02\xEF\xBF\xBF\"&\"<&>\"", Cell{});
    book.appendSheet("Two").setNumber(0, 0, 1);
    io::xlsx::writeXlsx(book, dir / "w.xlsx");
    const char* const expected =
        "crc None\n"
        "parsed [Content_Types].xml\n"
        "parsed _rels/.rels\n"
        "parsed xl/_rels/workbook.xml.rels\n"
        "parsed xl/sharedStrings.xml\n"
        "parsed xl/styles.xml\n"
        "parsed xl/theme/theme1.xml\n"
        "parsed xl/workbook.xml\n"
        "parsed xl/worksheets/sheet1.xml\n"
        "parsed xl/worksheets/sheet2.xml\n";
    EXPECT_EQ(runPython(dir.path(), kWellFormed, {(dir / "w.xlsx").string()}), expected);

    // xmllint is optional: without it the test ends here and passes. With it, the members are
    // extracted and the test expects empty output from xmllint --noout.
    if (runCommand("command -v xmllint").empty())
        return;
    runCommand("cd '" + dir.path().string() + "' && mkdir x && cd x && python3 -m zipfile -e ../w.xlsx .");
    EXPECT_EQ(runCommand("cd '" + (dir / "x").string() + "' && xmllint --noout '[Content_Types].xml' _rels/.rels xl/*.xml xl/theme/*.xml "
                         "xl/_rels/*.rels xl/worksheets/*.xml"),
              "");
}

// Streams sheet1 with iterparse and clears each row after counting it, so a full-height sheet
// stays small in memory. Prints the row count, the last row's r, and that row's first cell
// reference.
const char* const kRowCounter = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
rows, last, value = 0, None, None
with zipfile.ZipFile(sys.argv[1]).open("xl/worksheets/sheet1.xml") as f:
    for event, el in ET.iterparse(f):
        if el.tag == ns + "row":
            rows += 1
            last = el.get("r")
            value = el.find(ns + "c").get("r")
            el.clear()
print(rows, last, value)
)PY";

TEST(XlsxWriterPackage, AResultFillingEveryRowOfTheGrid)
{
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("Full");
    // Each row gets a number in column A, B or C by r mod 3, so every row of the grid exists. Row
    // 1,048,576 has 1,048,575 mod 3 = 0, so its first cell is A1048576.
    for (RowIndex r = 0; r < kXlsxGrid.rows; ++r)
        ws.setNumber(r, r % 3, r);
    // Column index 16383 is the last column, so the final row spans the whole width of the grid.
    ws.setString(kXlsxGrid.rows - 1, 16383, "last");
    io::xlsx::writeXlsx(book, dir / "full.xlsx");

    SharedTables again;
    auto back = io::xlsx::readXlsx(dir / "full.xlsx", again);
    const Worksheet& rs = back->sheet(0);
    ASSERT_EQ(rs.rowCount(), kXlsxGrid.rows);
    EXPECT_EQ(rs.cell(kXlsxGrid.rows - 1, (kXlsxGrid.rows - 1) % 3)->v.number, kXlsxGrid.rows - 1);
    EXPECT_EQ(rs.stringOf(*rs.cell(kXlsxGrid.rows - 1, 16383)), "last");

    if (!pythonHas("xml.etree.ElementTree"))
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    EXPECT_EQ(runPython(dir.path(), kRowCounter, {(dir / "full.xlsx").string()}), "1048576 1048576 A1048576\n");
}

// Reads each sheet in openpyxl's streaming read-only mode and prints its title, row count and last
// row's values. For "One", row index 59,999 gives 89998.5, 59,999 mod 977 = 402, and =A60000*2.
const char* const kStreamedCheck = R"PY(
import sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
print("crc", z.testzip())
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
for ws in wb.worksheets:
    rows = 0
    last = None
    for row in ws.iter_rows(values_only=True):
        rows += 1
        last = row
    print(ws.title, rows, last)
)PY";

// Sheets go into the file as they are deflated, several chunks each: the archive still checks
// out for zip tools and opens in another reader.
TEST(XlsxWriterPackage, AStreamedPackageOpensElsewhere)
{
    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "openpyxl is not installed";
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    fillLarge(t, book.appendSheet("One"), 60'000);
    fillLarge(t, book.appendSheet("Two"), 30'000);
    // Three as the writer's third argument, with two large sheets, so members are written in
    // several chunks each.
    io::xlsx::XlsxWriter(book, dir / "big.xlsx", 3).write();
    EXPECT_EQ(runPython(dir.path(), kStreamedCheck, {(dir / "big.xlsx").string()}),
              "crc None\n"
              "One 60000 (89998.5, 'item 402', '=A60000*2')\n"
              "Two 30000 (44998.5, 'item 689', '=A30000*2')\n");
    if (!runCommand("command -v unzip").empty()) {
        EXPECT_NE(runCommand("unzip -tq '" + (dir / "big.xlsx").string() + "'").find("No errors detected"), std::string::npos);
    }
}

// Prints the member count, the CRC check result and the text of last.xml.
const char* const kManyMembers = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(len(z.namelist()), z.testzip(), z.read("last.xml").decode())
)PY";

// Past 65,535 members the directory needs the zip64 end records.
TEST(XlsxWriterPackage, ZipWriterAddsZip64RecordsForManyMembers)
{
    if (!pythonHas("zipfile"))
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    TempDir dir;
    {
        // Members go through begin, one or more writes of already-deflated bytes, then end with
        // the CRC and uncompressed size. finish runs once after the last member. The enclosing
        // block ends the writer before Python reads the file.
        io::zip::ZipWriter zip(dir / "many.zip");
        // A deflate stream for empty content, so each member ends with CRC 0 and size 0.
        const std::string emptyDeflate("\x03\x00", 2);
        for (int i = 0; i < 70'000; ++i) {
            zip.begin("m/" + std::to_string(i));
            zip.write(emptyDeflate);
            zip.end(0, 0);
        }
        io::xlsx::Deflater deflater(1);
        // finish returns the deflated pieces plus the CRC and size that end needs. The pieces are
        // written in order.
        const io::xlsx::DeflatedMember last = deflater.finish("<x>done</x>");
        zip.begin("last.xml");
        for (const std::string& piece : last.pieces)
            zip.write(piece);
        zip.end(last.crc, last.size);
        zip.finish();
    }
    // 70,000 empty members plus last.xml make 70,001, past the 65,535 that the classic end record
    // can count.
    EXPECT_EQ(runPython(dir.path(), kManyMembers, {(dir / "many.zip").string()}), "70001 None <x>done</x>\n");
}

} // namespace
