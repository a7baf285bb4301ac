// Broken and hostile .xls files: each must end in a typed SheetError, never a crash, a hang or
// an allocation the file merely asks for.
#include "XlsTestSupport.h"

#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/io/xls/XlsWriter.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace sheet;
using namespace sheet::io;
using namespace sheet::io::xls;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small valid Workbook stream: two sheets, shared strings, a formula.
Bytes validStream()
{
    // The formula's cached result, 7.1, is stored with it so the written record carries a value.
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& a = book.appendSheet("First");
    a.setString(0, 0, "alpha");
    a.setNumber(0, 1, 0.1);
    a.setNumber(1, 0, 7);
    Cell cached;
    cached.type = CellType::Number;
    cached.v.number = 7.1;
    a.setFormula(1, 1, "A2+B1", cached);
    Worksheet& b = book.appendSheet("第二");
    b.setString(0, 0, "beta");
    b.setString(1, 0, "gamma");
    return XlsWriter(book).workbookStream();
}

// Wraps a Workbook stream in a compound file under the given stream name, Workbook unless a case
// asks for another.
Bytes packaged(const Bytes& stream, const std::string& name = "Workbook")
{
    cfb::CompoundFileWriter file;
    file.addStream(name, stream);
    return file.build();
}

// Offset of the n-th record with this id (0-based), or SIZE_MAX.
std::size_t findRecord(const Bytes& s, std::uint16_t id, int nth = 0)
{
    // Walks records from the start. nth counts down on each match, and the offset is returned at
    // the match where it was zero.
    BiffRecordReader r(s.data(), s.size());
    while (r.next())
        if (r.id() == id && nth-- == 0)
            return r.offset();
    // SIZE_MAX when there are fewer than nth + 1 such records.
    return SIZE_MAX;
}

struct Outcome {
    bool threw = false;
    ErrorKind kind = ErrorKind::NotOpen;
    std::string what;
};

// readXls takes a path, so the bytes go to a temporary file first. A SheetError is captured in the
// outcome; any other exception escapes to the test.
Outcome readBytes(const Bytes& file)
{
    xlstest::TempDir dir;
    xlstest::writeFile(dir / "in.xls", file);
    Outcome o;
    try {
        SharedTables tables;
        readXls(dir / "in.xls", tables);
    } catch (const SheetError& e) {
        o.threw = true;
        o.kind = e.kind();
        o.what = e.what();
    }
    return o;
}

TEST(HostileXls, BrokenRecordsEndInTypedErrors)
{
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        ErrorKind expected;
    };
    // Offsets below count from a record's start: 4 skips the record header, and 2 into the header
    // is the length field, as the record-longer case shows.
    const Case cases[] = {
        {"empty Workbook stream", [] { return packaged({}); }, ErrorKind::Damaged},
        {"stream cut inside a sheet",
         [] {
             Bytes s = validStream();
             // The stream ends two bytes into the WINDOW2 header, inside the first sheet.
             s.resize(findRecord(s, rec::Window2) + 2);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"stream cut before the globals end",
         [] {
             Bytes s = validStream();
             // Cutting at the start of the SST drops the rest of the globals and every sheet.
             s.resize(findRecord(s, rec::Sst));
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"record longer than the stream",
         [] {
             Bytes s = validStream();
             le::set16(s.data() + findRecord(s, rec::Window2) + 2, 0xFFFF);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"sheet offset past the stream",
         [] {
             Bytes s = validStream();
             // The first BoundSheet body field is the sheet's stream offset, which the EXTERNSHEET
             // case shifts when bytes move.
             le::set32(s.data() + findRecord(s, rec::BoundSheet) + 4, 0x7FFFFFF0);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"sheet offset off by four bytes",
         [] {
             Bytes s = validStream();
             const std::size_t at = findRecord(s, rec::BoundSheet) + 4;
             // An offset four bytes off lands inside a record rather than on the sheet's first
             // record.
             le::set32(s.data() + at, le::get32(s.data() + at) + 4);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"absurd string length in the string table",
         [] {
             Bytes s = validStream();
             // 8 bytes into the SST body, past the two counts, is the first string's length.
             le::set16(s.data() + findRecord(s, rec::Sst) + 4 + 8, 0xFFFF);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"shared string index past the table",
         [] {
             Bytes s = validStream();
             le::set32(s.data() + findRecord(s, rec::LabelSst) + 4 + 6, 0x7FFFFFFF);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"formula tokens longer than the record",
         [] {
             Bytes s = validStream();
             // The tokens' length field is set well beyond what the record holds.
             le::set16(s.data() + findRecord(s, rec::Formula) + 4 + 20, 0x4000);
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"cell beyond column IV",
         [] {
             Bytes s = validStream();
             std::size_t at = findRecord(s, rec::Number);
             if (at == SIZE_MAX)
                 at = findRecord(s, rec::Rk);
             // Column 300 is past the last .xls column, 255.
             le::set16(s.data() + at + 4 + 2, 300);
             return packaged(s);
         },
         ErrorKind::OutsideGrid},
        {"password protected",
         [] {
             Bytes s = validStream();
             const std::uint8_t filePass[] = {0x2F, 0x00, 0x02, 0x00, 0x00, 0x00};
             // The inserted record goes right after the first record, whose length is read from
             // its own header.
             const std::size_t afterBof = 4 + le::get16(s.data() + 2);
             s.insert(s.begin() + std::ptrdiff_t(afterBof), std::begin(filePass), std::end(filePass));
             return packaged(s);
         },
         ErrorKind::Encrypted},
        {"Excel 4 workbook (BIFF4 BOF)",
         [] {
             Bytes s = validStream();
             // The first record's id is replaced by the one the case name gives for Excel 4.
             le::set16(s.data(), 0x0409);
             return packaged(s);
         },
         ErrorKind::Unsupported},
        {"unknown BIFF version in the BOF",
         [] {
             Bytes s = validStream();
             // The version field of the BOF body is set to a value the reader does not know.
             le::set16(s.data() + 4, 0x0700);
             return packaged(s);
         },
         ErrorKind::Unsupported},
        {"two sheets pointing at one substream",
         [] {
             Bytes s = validStream();
             const std::size_t first = findRecord(s, rec::BoundSheet, 0) + 4;
             const std::size_t second = findRecord(s, rec::BoundSheet, 1) + 4;
             // Both BoundSheet records now give the first sheet's offset.
             le::set32(s.data() + second, le::get32(s.data() + first));
             return packaged(s);
         },
         ErrorKind::Damaged},
        {"encrypted package", [] { return packaged({1, 2, 3}, "EncryptionInfo"); }, ErrorKind::Encrypted},
        {"compound file without a workbook", [] { return packaged({1, 2, 3}, "WordDocument"); }, ErrorKind::NotAWorkbook},
        {"not a compound file", [] { return Bytes(2000, 'x'); }, ErrorKind::NotAWorkbook},
        {"EXTERNSHEET claiming more entries than it holds",
         [] {
             Bytes s = validStream();
             const std::uint8_t ext[] = {0x17, 0x00, 0x02, 0x00, 0x60, 0xEA};
             const std::size_t at = findRecord(s, rec::Sst);
             // Inserting before the SST shifts every later byte by six, so both sheet offsets are
             // moved to keep the sheets found. The only damage left is the record's own claim.
             s.insert(s.begin() + std::ptrdiff_t(at), std::begin(ext), std::end(ext));
             // Sheets moved by six bytes.
             for (int i = 0; i < 2; ++i) {
                 const std::size_t b = findRecord(s, rec::BoundSheet, i) + 4;
                 le::set32(s.data() + b, le::get32(s.data() + b) + 6);
             }
             return packaged(s);
         },
         ErrorKind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = readBytes(c.make());
        // ASSERT stops the case on a silent read, before the kind is compared.
        ASSERT_TRUE(o.threw) << "read without complaint";
        EXPECT_EQ(o.kind, c.expected) << o.what;
    }
}

// Local defects that cost at most what they touch: the rest of the workbook reads as it would
// without them.
TEST(HostileXls, LocalDefectsKeepTheRestOfTheWorkbook)
{
    SharedTables tables;
    xlstest::TempDir dir;
    xlstest::writeFile(dir / "valid.xls", packaged(validStream()));
    // The dump of the undamaged file is what every case below must still read as.
    const std::string expected = xlstest::dump(*readXls(dir / "valid.xls", tables));
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        // Some writers put BIFF8 into the stream name Excel 95 used; the BOF says which it is.
        {"BIFF8 in a Book stream", [] { return packaged(validStream(), "Book"); }},
        {"BIFF8 in a BOOK stream", [] { return packaged(validStream(), "BOOK"); }},
        {"last record cut short",
         [] {
             Bytes s = validStream();
             s.resize(s.size() - 2);  // inside the last sheet's EOF
             return packaged(s);
         }},
        {"a partial record after the last EOF",
         [] {
             Bytes s = validStream();
             const std::uint8_t partial[] = {0x3E, 0x02, 0x12, 0x00, 0xB6, 0x06};
             s.insert(s.end(), std::begin(partial), std::end(partial));
             return packaged(s);
         }},
        // A text box whose CONTINUE claims more bytes than the stream has left.
        {"a chain cut inside its CONTINUE",
         [] {
             Bytes s = validStream();
             std::size_t lastEof = SIZE_MAX;
             // Finds the last EOF by counting matches until findRecord gives up. The records
             // appended below replace that EOF, so the last sheet ends without one and must still
             // read the same.
             for (int n = 0; findRecord(s, rec::Eof, n) != SIZE_MAX; ++n)
                 lastEof = findRecord(s, rec::Eof, n);
             s.resize(lastEof);
             const std::uint8_t txo[] = {0xB6, 0x01, 0x12, 0x00, 0x12, 0x02, 0, 0, 0, 0, 0, 0,
                                         0,    0,    5,    0,    16,   0,    0, 0, 0, 0};
             const std::uint8_t cont[] = {0x3C, 0x00, 0x64, 0x00, 0x00, 0x41};
             s.insert(s.end(), std::begin(txo), std::end(txo));
             s.insert(s.end(), std::begin(cont), std::end(cont));
             return packaged(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xlstest::writeFile(dir / "in.xls", c.make());
        try {
            SharedTables t;
            // Any difference from the valid dump means the defect cost more than the record it
            // touched.
            EXPECT_EQ(xlstest::difference(expected, xlstest::dump(*readXls(dir / "in.xls", t))), "");
            // The sheet name list is read separately and checked against the same damage.
            EXPECT_EQ(readXlsSheetNames(dir / "in.xls"), (std::vector<std::string>{"First", "第二"}));
        } catch (const SheetError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(HostileXls, SheetNamesOfAnEncryptedWorkbookAreNotRead)
{
    Bytes s = validStream();
    const std::uint8_t filePass[] = {0x2F, 0x00, 0x02, 0x00, 0x00, 0x00};
    // Here the six-byte record goes in at a fixed offset, where the other password case computes
    // the spot from the BOF length.
    s.insert(s.begin() + 20, std::begin(filePass), std::end(filePass));
    xlstest::TempDir dir;
    xlstest::writeFile(dir / "locked.xls", packaged(s));
    try {
        readXlsSheetNames(dir / "locked.xls");
        // Reaching this line means names were returned from a workbook that should have been
        // refused.
        ADD_FAILURE() << "names read";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Encrypted);
    }
}

TEST(HostileXls, ChartSheetsAreNotWorksheets)
{
    Bytes s = validStream();
    s[findRecord(s, rec::BoundSheet, 0) + 4 + 5] = 2;  // the first sheet becomes a chart sheet
    xlstest::TempDir dir;
    xlstest::writeFile(dir / "chart.xls", packaged(s));
    // Only the first sheet was retyped, so the second is now the only sheet and sits at index 0.
    EXPECT_EQ(readXlsSheetNames(dir / "chart.xls"), std::vector<std::string>{"第二"});
    SharedTables tables;
    const auto book = readXls(dir / "chart.xls", tables);
    ASSERT_EQ(book->sheetCount(), 1u);
    EXPECT_EQ(book->sheet(0).name(), "第二");
}

TEST(HostileXls, HugeStringCountIsOnlyAClaim)
{
    Bytes s = validStream();
    // 4 bytes into the SST body is the total string count. It is set to the largest 32-bit value
    // while the strings stay as they are, and the read must still succeed.
    le::set32(s.data() + findRecord(s, rec::Sst) + 4 + 4, 0xFFFFFFFF);
    const Outcome o = readBytes(packaged(s));
    EXPECT_FALSE(o.threw) << o.what;
}

// Random damage, with a fixed seed: whatever happens must be a SheetError or a workbook.
TEST(HostileXls, RandomDamageNeverEscapesAsAnythingElse)
{
    const Bytes stream = validStream();
    const Bytes file = packaged(stream);
    // The fixed seed makes every round repeatable, and the round number in a failure tells which
    // one.
    std::mt19937 rng(20240601);
    xlstest::TempDir dir;
    for (int round = 0; round < 400; ++round) {
        // Even rounds damage the Workbook stream and then package it, so the compound layer stays
        // intact and the damage reaches the record parser. Odd rounds damage the packaged file
        // itself.
        const bool inStream = round % 2 == 0;
        Bytes damaged = inStream ? stream : file;
        // One to eight bytes are overwritten with random values, possibly at the same position
        // more than once.
        const int flips = 1 + int(rng() % 8);
        for (int k = 0; k < flips; ++k)
            damaged[rng() % damaged.size()] = std::uint8_t(rng());
        if (inStream)
            damaged = packaged(damaged);
        xlstest::writeFile(dir / "fuzz.xls", damaged);
        try {
            SharedTables tables;
            readXls(dir / "fuzz.xls", tables);
            // Reading the sheet names must hold to the same rule as reading the workbook.
            readXlsSheetNames(dir / "fuzz.xls");
        } catch (const SheetError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << typeid(e).name() << ": " << e.what();
        }
    }
}

} // namespace
