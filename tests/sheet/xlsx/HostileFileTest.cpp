/*
 * Checks that damaged or hostile workbook files end in a SheetError of the expected kind, with a
 * where() naming the faulty part or cell. Each hostile case starts from one small good package and
 * replaces or removes a member, edits the zip bytes, or writes some other container. The
 * parameterised test reads each file and compares the kind and location. Separate tests drive
 * ZipArchive's size and entry limits directly and read a zip64 archive made by Python. They also
 * show that defects confined to one cell or optional part leave the rest of the book readable.
 */
#include "TempDir.h"
#include "XlsxFixture.h"
#include "ZipBuilder.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/zip/ZipArchive.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sheet;
using namespace sheet::testing;

namespace {

using Members = std::map<std::string, std::string>;

const char* const kSheet1 = "xl/worksheets/sheet1.xml";

// One sheet named S: A1 refers to shared string 0, which is "text", and B1 holds the number 1.
// Hostile cases alter a fresh copy of this map, so no case sees another's edits.
Members goodMembers()
{
    return XlsxFixture()
        .sharedStrings({"<t>text</t>"})
        .sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row></sheetData>")
        .members();
}

// Entries come out in the map's key order, and every flag other than name and data keeps its
// default.
std::vector<ZipMemberSpec> specs(const Members& members)
{
    std::vector<ZipMemberSpec> out;
    for (const auto& [name, data] : members)
        out.push_back({name, data});
    return out;
}

// Writes the good package with one member's text replaced.
std::function<void(const std::filesystem::path&)> withMember(const std::string& name, const std::string& xml)
{
    // Captures name and xml by value, so the returned writer can run after the arguments are gone.
    return [=](const std::filesystem::path& p) {
        Members m = goodMembers();
        m[name] = xml;
        XlsxFixture::write(p, m);
    };
}

// Wraps the markup in a worksheet root with the main namespace, so only the inner content is at
// fault.
std::function<void(const std::filesystem::path&)> withSheet(const std::string& inner)
{
    return withMember(kSheet1, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + inner
                                   + "</worksheet>");
}

std::function<void(const std::filesystem::path&)> without(const std::string& name)
{
    return [=](const std::filesystem::path& p) {
        Members m = goodMembers();
        m.erase(name);
        XlsxFixture::write(p, m);
    };
}

// Writes the good package, then edits its bytes.
std::function<void(const std::filesystem::path&)> editedBytes(std::function<void(std::string&)> edit, bool stored = false)
{
    // With stored set, every member is written uncompressed, so member text such as "<v>1</v>"
    // appears literally in the archive bytes for edit to find.
    return [=](const std::filesystem::path& p) {
        auto s = specs(goodMembers());
        for (auto& spec : s)
            spec.stored = stored;
        writeZip(p, s);
        std::string bytes = readBytes(p);
        edit(bytes);
        writeBytes(p, bytes);
    };
}

struct HostileCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    ErrorKind kind;
    const char* where;  // expected inside SheetError::where()
};

// patchDeclaredSize changes the size recorded for sheet1.xml. Both 0xFFFFFFF0 and 200 << 20, which
// is 200 MiB, must be refused as LimitExceeded before any inflating. A claim of 10 bytes is
// smaller than the real data and counts as Damaged.
const HostileCase kCases[] = {
    {"SizeClaimOfGigabytes",
     editedBytes([](std::string& b) { ASSERT_TRUE(patchDeclaredSize(b, kSheet1, 0xFFFFFFF0u)); }),
     ErrorKind::LimitExceeded, kSheet1},
    {"ImpossibleCompressionRatio",
     editedBytes([](std::string& b) { ASSERT_TRUE(patchDeclaredSize(b, kSheet1, 200u << 20)); }),
     ErrorKind::LimitExceeded, kSheet1},
    {"SizeClaimTooSmall", editedBytes([](std::string& b) { ASSERT_TRUE(patchDeclaredSize(b, kSheet1, 10)); }),
     ErrorKind::Damaged, kSheet1},
    {"BadCrc", editedBytes([](std::string& b) { ASSERT_TRUE(corruptCrc(b, kSheet1)); }), ErrorKind::Damaged, kSheet1},
    {"StoredDataChanged",
     editedBytes(
         [](std::string& b) {
             // Only the stored archive from editedBytes holds this text verbatim.
             const auto at = b.find("<v>1</v>");
             ASSERT_NE(at, std::string::npos);
             // at + 3 skips "<v>" and lands on the digit. The data changes but its recorded CRC
             // does not, so the reader must catch the mismatch.
             b[at + 3] = '7';
         },
         true),
     ErrorKind::Damaged, kSheet1},
    {"Truncated", editedBytes([](std::string& b) { b.resize(b.size() / 2); }), ErrorKind::Damaged, "book.xlsx"},
    {"EntryNameClimbsOut",
     [](const std::filesystem::path& p) {
         // An entry name that climbs out of the package with ../ must be refused by name.
         auto s = specs(goodMembers());
         s.push_back({"../../evil.xml", "<x/>"});
         writeZip(p, s);
     },
     ErrorKind::Damaged, "../../evil.xml"},
    {"AbsoluteEntryName",
     [](const std::filesystem::path& p) {
         // An absolute entry name is refused in the same way.
         auto s = specs(goodMembers());
         s.push_back({"/etc/evil.xml", "<x/>"});
         writeZip(p, s);
     },
     ErrorKind::Damaged, "/etc/evil.xml"},
    {"EncryptedEntry",
     [](const std::filesystem::path& p) {
         auto s = specs(goodMembers());
         // Only sheet1.xml is flagged encrypted, so the error must name that member and not the
         // whole file.
         for (auto& spec : s)
             spec.encrypted = spec.name == kSheet1;
         writeZip(p, s);
     },
     ErrorKind::Encrypted, kSheet1},
    {"DocumentTypeDeclaration",
     withMember("xl/workbook.xml", "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY e \"x\">]><workbook/>"),
     ErrorKind::Damaged, "xl/workbook.xml"},
    {"EntityExpansion",
     withMember("xl/sharedStrings.xml",
                "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                "<sst><si><t>&b;</t></si></sst>"),
     ErrorKind::Damaged, "xl/sharedStrings.xml"},
    {"MalformedXml", withSheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"), ErrorKind::Damaged,
     kSheet1},
    {"MissingWorkbookPart", without("xl/workbook.xml"), ErrorKind::Damaged, "xl/workbook.xml"},
    {"DanglingSheetPart", without(kSheet1), ErrorKind::Damaged, kSheet1},
    {"MissingSharedStrings", without("xl/sharedStrings.xml"), ErrorKind::Damaged, "xl/sharedStrings.xml"},
    {"SharedStringOutOfRange", withSheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData>"),
     ErrorKind::Damaged, "S!A1"},
    {"RowBeyondTheGrid", withSheet("<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>"),
     ErrorKind::Damaged, "S"},
    {"ColumnBeyondXfd", withSheet("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>"),
     ErrorKind::Damaged, "S"},
    {"CellsCountedPastXfd",
     withSheet("<sheetData><row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row></sheetData>"), ErrorKind::Damaged,
     "S"},
    {"NumberThatIsNone", withSheet("<sheetData><row r=\"2\"><c r=\"B2\"><v>1e999</v></c></row></sheetData>"),
     ErrorKind::Damaged, "S!B2"},
    {"OverlappingColumnDefinitions",
     withSheet([] {
         // Ten definitions each cover all 16384 columns, so they overlap one another completely.
         std::string cols = "<cols>";
         for (int i = 0; i < 10; ++i)
             cols += "<col min=\"1\" max=\"16384\" width=\"5\"/>";
         return cols + "</cols><sheetData/>";
     }()),
     ErrorKind::Damaged, "S"},
    {"NestingPastTheLimit", withSheet("<sheetData>" + [] {
         // 300 nested elements that are never closed; the expected kind is LimitExceeded rather
         // than Damaged.
         std::string deep;
         for (int i = 0; i < 300; ++i)
             deep += "<x>";
         return deep;
     }()), ErrorKind::LimitExceeded, kSheet1},
    {"FontsPastAnyRealFile",
     [](const std::filesystem::path& p) {
         std::string fonts = "<fonts>";
         // 200001 empty font records are expected to trip a count limit reported under "styles".
         for (int i = 0; i < 200001; ++i)
             fonts += "<font/>";
         XlsxFixture().styles(fonts + "</fonts>").sheet("S", "<sheetData/>").write(p);
     },
     ErrorKind::LimitExceeded, "styles"},
    {"EmptySharedStringsPastWhatSheetsCanUse",
     withMember("xl/sharedStrings.xml", "<sst>" + [] {
         std::string items;
         // 1,100,000 empty items; the case expects LimitExceeded reported under "sharedStrings".
         for (int i = 0; i < 1100000; ++i)
             items += "<si/>";
         return items;
     }() + "</sst>"),
     ErrorKind::LimitExceeded, "sharedStrings"},
    {"SheetsSharingOnePart",
     [](const std::filesystem::path& p) {
         Members m = goodMembers();
         // The added entry reuses r:id rId1. The case expects the second claim on a part to be
         // Damaged at sheet1.xml.
         std::string& book = m["xl/workbook.xml"];
         const auto at = book.find("</sheets>");
         ASSERT_NE(at, std::string::npos);
         book.insert(at, "<sheet name=\"Twin\" sheetId=\"7\" r:id=\"rId1\"/>");
         XlsxFixture::write(p, m);
     },
     ErrorKind::Damaged, kSheet1},
    {"ZipWithoutWorkbook", [](const std::filesystem::path& p) { writeZip(p, {{"hello.txt", "hi"}}); },
     ErrorKind::NotAWorkbook, "book.xlsx"},
    {"BinaryWorkbook",
     [](const std::filesystem::path& p) {
         // A well-formed package whose main relationship points at a binary workbook part must be
         // reported as Unsupported, naming that part.
         writeZip(p, {{"_rels/.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
                      {"xl/workbook.bin", "\x83\x01"}});
     },
     ErrorKind::Unsupported, "xl/workbook.bin"},
    {"PasswordProtectedPackage",
     [](const std::filesystem::path& p) {
         // A compound file holding EncryptionInfo and EncryptedPackage streams, filled with
         // repeated bytes. The reader must call the file Encrypted, not damaged.
         io::cfb::CompoundFileWriter cfb;
         cfb.addStream("EncryptionInfo", std::vector<std::uint8_t>(200, 4));
         cfb.addStream("EncryptedPackage", std::vector<std::uint8_t>(5000, 7));
         const auto bytes = cfb.build();
         writeBytes(p, std::string(bytes.begin(), bytes.end()));
     },
     ErrorKind::Encrypted, "book.xlsx"},
};

class HostileXlsx : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileXlsx, EndsInItsTypedError)
{
    TempDir dir;
    const auto path = dir / "book.xlsx";
    // Each case writes its own file at the same path inside a fresh temporary directory.
    GetParam().make(path);
    SharedTables tables;
    try {
        io::readWorkbook(path, tables);
        ADD_FAILURE() << "read without an error";
    } catch (const SheetError& e) {
        // Compares kind names rather than enum values so a failure prints readable names.
        EXPECT_EQ(errorKindName(e.kind()), std::string(errorKindName(GetParam().kind))) << e.what() << " at " << e.where();
        // where() only needs to contain the expected text, so a location such as a member name may
        // carry more detail around it.
        EXPECT_NE(e.where().find(GetParam().where), std::string::npos) << "where: " << e.where() << " (" << e.what() << ")";
    }
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, HostileXlsx, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(ZipLimits, EachLimitStopsTheArchive)
{
    TempDir dir;
    const auto path = dir / "limits.zip";
    // Members of 600, 600 and 1 bytes sit just past each limit below.
    writeZip(path, {{"a.xml", std::string(600, 'a')}, {"b.xml", std::string(600, 'b')}, {"c.xml", "c"}});
    // Reads the member to its end in 256-byte chunks, since the size limits trip while data is
    // read.
    auto drain = [](io::zip::ZipArchive& zip, const char* name) {
        io::zip::ZipMember m = zip.open(name);
        char buf[256];
        while (m.read(buf, sizeof buf) > 0) {
        }
    };
    struct Case {
        const char* name;
        io::zip::ZipLimits limits;
        std::function<void(io::zip::ZipArchive&)> use;
    };
    // Each ZipLimits value lowers one limit and leaves the others at their defaults. 500 is under
    // a.xml's 600 bytes, 1000 is under the 1200 of a.xml and b.xml together, and 2 entries is
    // under the archive's 3.
    io::zip::ZipLimits member, total, entries;
    member.maxMemberSize = 500;
    total.maxTotalSize = 1000;
    entries.maxEntries = 2;
    const Case cases[] = {
        {"member size", member, [&](io::zip::ZipArchive& z) { drain(z, "a.xml"); }},
        {"total size", total, [&](io::zip::ZipArchive& z) { drain(z, "a.xml"); drain(z, "b.xml"); }},
        {"entry count", entries, [](io::zip::ZipArchive&) {}},
    };
    for (const Case& c : cases) {
        try {
            // The entry-count case has nothing to read, so its error must come from opening the
            // archive.
            io::zip::ZipArchive zip(path, c.limits);
            c.use(zip);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::LimitExceeded) << c.name << ": " << e.what();
        }
    }
}

TEST(HostileXlsx, Zip64ArchivesAreRead)
{
    // The test skips rather than fails when python3 cannot import zipfile.
    if (std::system("/usr/bin/python3 -c 'import zipfile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    TempDir dir;
    // force_zip64 gives every entry zip64 sizes; a file-count limit of 0 adds the zip64 end records.
    std::string script = "import sys, zipfile\nzipfile.ZIP_FILECOUNT_LIMIT = 0\n"
                         "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    int n = 0;
    for (const auto& [name, data] : goodMembers()) {
        // Each member's data goes into its own file, m0, m1 and so on, so the script reads the
        // bytes from disk and never holds them as literals. Only the member name is quoted into
        // the script.
        const std::string file = "m" + std::to_string(n++);
        writeBytes(dir / file, data);
        script += "with z.open('" + name + "', 'w', force_zip64=True) as f: f.write(open(sys.argv[2] + '/" + file
                  + "', 'rb').read())\n";
    }
    script += "z.close()\n";
    writeBytes(dir / "make.py", script);
    const auto path = dir / "zip64.xlsx";
    const std::string command = "/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + path.string() + "' '"
                                + dir.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // PK\x06\x06 is the signature of the zip64 end-of-central-directory record, which proves the
    // archive really uses zip64.
    ASSERT_NE(readBytes(path).find("PK\x06\x06"), std::string::npos) << "no zip64 record written";
    SharedTables tables;
    auto book = io::readWorkbook(path, tables);
    ASSERT_EQ(book->sheetCount(), 1u);
    // A1 must resolve through the shared strings to "text", so the sheet data and shared strings
    // both decoded.
    EXPECT_EQ(book->sheet(0).stringOf(*book->sheet(0).cell(0, 0)), "text");
}

// Defects that cost at most the cell or the optional part they sit in: the rest reads as the
// spreadsheet application shows it.
struct LocalDefect {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::function<void(const Workbook&)> check;
};

// Copies the fixture into the writer, so it outlives the caller's temporary.
std::function<void(const std::filesystem::path&)> fixture(XlsxFixture f)
{
    return [f](const std::filesystem::path& p) { f.write(p); };
}

std::function<void(const std::filesystem::path&)> edited(XlsxFixture f, std::function<void(Members&)> edit)
{
    return [f, edit](const std::filesystem::path& p) {
        Members m = f.members();
        edit(m);
        XlsxFixture::write(p, m);
    };
}

// The neighbouring cell every case checks, to show the rest of the sheet survived.
const std::string kB1 = "<c r=\"B1\"><v>7</v></c>";

// Returns -1 for a missing or non-number cell, which no case expects, so a lost cell fails the
// comparison.
double numberAt(const Workbook& book, std::size_t sheet, RowIndex r, ColIndex c)
{
    const Cell* cell = book.sheet(sheet).cell(r, c);
    return cell && cell->type == CellType::Number ? cell->v.number : -1;
}

TEST(LocalDefects, CostOnlyTheirCellOrPart)
{
    // The two cases without check lines below show that a missing shared-strings part no cell
    // uses, and broken XML in the package relationships, still let B1 read as 7.
    const LocalDefect cases[] = {
        {"EmptySharedStringIndex",
         fixture(XlsxFixture().sharedStrings({"<t>t</t>"}).sheet(
             "S", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v/></c>" + kB1 + "</row></sheetData>")),
         [](const Workbook& b) {
             // An empty shared-string index drops only that cell.
             EXPECT_EQ(b.sheet(0).cell(0, 0), nullptr);
             EXPECT_EQ(numberAt(b, 0, 0, 1), 7);
         }},
        {"RowNumberedZero",
         fixture(XlsxFixture().sheet("S", "<sheetData><row r=\"0\"><c><v>5</v></c></row><row><c><v>6</v></c></row></sheetData>")),
         [](const Workbook& b) {
             // A row numbered 0 and a row without a number are expected to land in the first and
             // second rows.
             EXPECT_EQ(numberAt(b, 0, 0, 0), 5);
             EXPECT_EQ(numberAt(b, 0, 1, 0), 6);
         }},
        {"TimeOnlyDateCell",
         fixture(XlsxFixture().sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>12:30:00</v></c>"
                                          "<c r=\"B1\" t=\"d\"><v>1899-12-30T06:00:00</v></c></row></sheetData>")),
         [](const Workbook& b) {
             // A time-only date value becomes the day fraction 12.5 / 24. 06:00 on 1899-12-30
             // reads as 0.25, so that date is day zero.
             EXPECT_DOUBLE_EQ(numberAt(b, 0, 0, 0), 12.5 / 24);
             EXPECT_DOUBLE_EQ(numberAt(b, 0, 0, 1), 0.25);
         }},
        {"MissingSharedStringsUnused",
         edited(XlsxFixture().sharedStrings({"<t>t</t>"}).sheet("S", "<sheetData><row r=\"1\">" + kB1 + "</row></sheetData>"),
                [](Members& m) { m.erase("xl/sharedStrings.xml"); }),
         [](const Workbook& b) { EXPECT_EQ(numberAt(b, 0, 0, 1), 7); }},
        {"BadXmlInThePackageRelationships",
         edited(XlsxFixture().sheet("S", "<sheetData><row r=\"1\">" + kB1 + "</row></sheetData>"),
                [](Members& m) { m["_rels/.rels"] = "<Relationships><Relationship"; }),
         [](const Workbook& b) { EXPECT_EQ(numberAt(b, 0, 0, 1), 7); }},
        {"SheetEntryWithEmptyRelationship",
         edited(XlsxFixture().sheet("S", "<sheetData><row r=\"1\">" + kB1 + "</row></sheetData>"),
                [](Members& m) {
                    std::string& book = m["xl/workbook.xml"];
                    // The entry with an empty r:id is skipped instead of failing the book.
                    book.insert(book.find("</sheets>"), "<sheet name=\"Ghost\" sheetId=\"5\" r:id=\"\"/>");
                }),
         [](const Workbook& b) {
             ASSERT_EQ(b.sheetCount(), 1u);
             EXPECT_EQ(numberAt(b, 0, 0, 1), 7);
         }},
        {"DrawingAnchorColumnsAreNoColumnDefinitions",
         fixture(XlsxFixture().sheet(
             "S", "<sheetData><row r=\"1\">" + kB1 + "</row></sheetData>"
                  "<controls><control shapeId=\"1\" r:id=\"rId9\" xmlns:r=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships\"><controlPr><anchor><from xmlns:xdr=\"http://schemas."
                  "openxmlformats.org/drawingml/2006/spreadsheetDrawing\"><xdr:col>0</xdr:col><xdr:row>0</xdr:row>"
                  "</from></anchor></controlPr></control></controls>")),
         [](const Workbook& b) {
             EXPECT_EQ(numberAt(b, 0, 0, 1), 7);
             // xdr:col inside a control anchor must not be read as a column definition.
             EXPECT_TRUE(b.sheet(0).columns().empty());
         }},
        {"ExtensionWorkbookPrKeeps1904",
         edited(XlsxFixture()
                    .workbookPr("date1904=\"1\"")
                    .styles("<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs>")
                    .sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row></sheetData>"),
                [](Members& m) {
                    std::string& book = m["xl/workbook.xml"];
                    // The extension element is also called workbookPr. The date1904 flag from the
                    // main one must still hold, which the test checks by expecting the stored 0 to
                    // read as 1462.
                    book.insert(book.find("</workbook>"),
                                "<extLst><ext uri=\"{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}\" xmlns:x15=\"http://schemas."
                                "microsoft.com/office/spreadsheetml/2010/11/main\"><x15:workbookPr chartTrackingRefBase="
                                "\"1\"/></ext></extLst>");
                }),
         [](const Workbook& b) { EXPECT_EQ(numberAt(b, 0, 0, 0), 1462); }},
        {"FormatsToTheLastColumnKeepTheSheetNarrow",
         fixture(XlsxFixture()
                     .styles("<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                             "patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
                             "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fillId=\"1\" applyFill=\"1\"/></cellXfs>")
                     .sheet("S", "<cols><col min=\"30\" max=\"16384\" style=\"1\"/></cols><sheetData><row r=\"96\">"
                                 "<c r=\"Z96\"><v>1</v></c></row></sheetData>")),
         [](const Workbook& b) {
             // A styled column run from column 30 to the last column does not widen the used
             // range. It still ends at Z96, indices 25 and 95.
             CellRect used;
             ASSERT_TRUE(b.sheet(0).usedRect(used));
             EXPECT_EQ(used.lastCol, 25u);
             EXPECT_EQ(used.lastRow, 95u);
         }},
        {"EmptyRowsDownToTheLastRow",
         fixture(XlsxFixture().sheet("S", "<sheetData><row r=\"1\">" + kB1 + "</row>" + [] {
             std::string rows;
             // Rows 2, 5, 8 and so on get height 15. 1048576 is not in that series, so the final
             // row appears only once, with height 30.
             for (int r = 2; r <= 1048576; r += 3)
                 rows += "<row r=\"" + std::to_string(r) + "\" ht=\"15\"/>";
             return rows + "<row r=\"1048576\" ht=\"30\"/>";
         }() + "</sheetData>")),
         [](const Workbook& b) {
             EXPECT_EQ(numberAt(b, 0, 0, 1), 7);
             // Only row 1 and the 30-high last row are kept, yet the row count still reaches the
             // grid's last row.
             EXPECT_EQ(b.sheet(0).storedRows().size(), 2u);  // rows at the default height are not kept
             EXPECT_EQ(b.sheet(0).rowCount(), 1048576u);
             // row() takes a zero-based index, so 1048575 is the last row.
             EXPECT_EQ(b.sheet(0).row(1048575)->height, 30);
         }},
    };
    for (const LocalDefect& c : cases) {
        // Labels any failure with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "book.xlsx";
        c.make(path);
        SharedTables tables;
        try {
            auto book = io::readWorkbook(path, tables);
            c.check(*book);
        } catch (const SheetError& e) {
            // Any SheetError means the defect cost the whole file, which these cases must never
            // do.
            ADD_FAILURE() << "refused: " << e.what() << " at " << e.where();
        }
    }
}

} // namespace
