/*
 * Tests the CSV import. readDump writes raw bytes to a temporary file, reads them with readCsv
 * into a one-sheet book and compares a text dump: the bracketed sheet name, then one line per
 * non-empty cell with its reference, s or n for string or number, and its value. Other tests call
 * CsvReader's number recognition and sheet naming, and TextDecoder's UTF-8 check, directly, and
 * check the error kinds for a missing file and an over-wide row.
 */
#include "SheetDump.h"
#include "TempDir.h"

#include "sheet/io/csv/CsvIO.h"
#include "sheet/io/csv/CsvReader.h"
#include "sheet/io/csv/TextDecoder.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sheet;
using namespace sheet::testing;

namespace {

// The default file name data.csv is why every expected dump here opens with [data].
std::string readDump(const std::string& bytes, const std::string& fileName = "data.csv")
{
    TempDir dir;
    writeBytes(dir / fileName, bytes);
    SharedTables tables;
    auto book = io::csv::readCsv(dir / fileName, tables);
    EXPECT_EQ(book->sheetCount(), 1u);
    return dumpSheet(book->sheet(0));
}

TEST(CsvNumbers, WhichFieldsBecomeNumbers)
{
    struct Case {
        const char* field;
        std::optional<double> number;
    };
    // Leading zeros, a sixteenth digit, thousands separators, hex, nan, inf and an overflowing
    // exponent keep the field as text. Surrounding spaces, a leading plus and a bare leading or
    // trailing point still give a number, and 15 digits is the longest all-digit field accepted.
    const Case cases[] = {
        {"0", 0.0},          {"42", 42.0},         {"-3.5", -3.5},          {"+7", 7.0},
        {".5", 0.5},         {"5.", 5.0},          {"1e3", 1000.0},         {"2.5E-2", 0.025},
        {" 12 ", 12.0},      {"0.25", 0.25},       {"123456789012345", 123456789012345.0},
        {"007", std::nullopt},                     {"00.5", std::nullopt},  {"-01", std::nullopt},
        {"1234567890123456", std::nullopt},        {"110101199003071234", std::nullopt},
        {"1e", std::nullopt},                      {"e5", std::nullopt},    {".", std::nullopt},
        {"1,000", std::nullopt},                   {"12abc", std::nullopt}, {"1e999", std::nullopt},
        {"nan", std::nullopt},                     {"inf", std::nullopt},   {"0x1A", std::nullopt},
        {"", std::nullopt},                        {"-", std::nullopt},     {"2024-01-05", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io::csv::CsvReader::numberOf(c.field), c.number) << "field \"" << c.field << "\"";
}

TEST(CsvRead, QuotesSeparatorsAndLineBreaks)
{
    // A lone CR ends a line, so "\r\r\n" ends row 2 and then an empty row 3, which puts the next
    // cells in row 4. A quote inside an unquoted field stays literal, text after a closing quote
    // is appended, and an unclosed quote runs to the end of input, newline included.
    EXPECT_EQ(readDump("a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
                       "\"two\nlines\",,3\r\r\n"
                       "x\"y,\"q\"tail,\"unterminated\nrest"),
              "[data]\n"
              "A1 s \"a\"\nB1 s \"b,c\"\nC1 s \"say \"hi\"\"\n"
              "A2 s \"two\nlines\"\nC2 n 3\n"
              "A4 s \"x\"y\"\nB4 s \"qtail\"\nC4 s \"unterminated\nrest\"\n");
}

TEST(CsvRead, EmptyFieldsAndTrailingSeparators)
{
    // Empty fields and blank lines leave no cells, and empty input still yields one empty sheet.
    EXPECT_EQ(readDump("1,,\n,2\n\n"), "[data]\nA1 n 1\nB2 n 2\n");
    EXPECT_EQ(readDump(""), "[data]\n");
}

TEST(CsvRead, Encodings)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string expected = "[data]\nA1 s \"中文\"\nB1 n 1\n";
    // Every encoding must give the same dump. The UTF-16 bytes are built with an explicit length
    // of 12 because they contain NULs that would end a C string.
    const Case cases[] = {
        {"UTF-8", "中文,1\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF中文,1\n"},
        {"GBK", "\xD6\xD0\xCE\xC4,1\n"},
        {"UTF-16LE with BOM", std::string("\xFF\xFE\x2D\x4E\x87\x65,\0001\0\n\0", 12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readDump(c.bytes), expected) << c.name;
}

TEST(CsvRead, UndecodableBytesBecomeReplacementCharacters)
{
    // 0xFF is neither UTF-8 nor the start of a GB18030 sequence.
    EXPECT_EQ(readDump("a\xFF" "b,1\n"), "[data]\nA1 s \"a\xEF\xBF\xBD" "b\"\nB1 n 1\n");
}

TEST(CsvRead, SheetNamedAfterTheFile)
{
    struct Case {
        const char* stem;
        const char* sheet;
    };
    const Case cases[] = {
        {"销售数据", "销售数据"},
        {"a[1]:b*?", "a_1__b__"},
        {"'quoted'", "_quoted_"},
        {"", "Sheet1"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
    };
    // Brackets, colon, star, question mark and apostrophes each become an underscore, and an empty
    // stem becomes Sheet1. The 33-character stem is cut to 31, counting characters rather than
    // bytes.
    for (const Case& c : cases)
        EXPECT_EQ(io::csv::CsvReader::sheetNameFor(c.stem), c.sheet) << c.stem;
    // Only the last extension is dropped, and it is recognised in upper case too.
    EXPECT_EQ(readDump("1\n", "报表.2024.CSV"), "[报表.2024]\nA1 n 1\n");
}

TEST(CsvRead, MissingFileIsNotFound)
{
    TempDir dir;
    SharedTables tables;
    try {
        io::csv::readCsv(dir / "none.csv", tables);
        ADD_FAILURE() << "no error";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotFound);
    }
}

TEST(CsvRead, TooManyColumnsIsOutsideTheGrid)
{
    // 16384 separators put x in column 16385, one past the last column the grid holds.
    std::string line(16384, ',');
    line += "x\n";
    TempDir dir;
    writeBytes(dir / "wide.csv", line);
    SharedTables tables;
    try {
        io::csv::readCsv(dir / "wide.csv", tables);
        ADD_FAILURE() << "no error";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::OutsideGrid);
    }
}

TEST(TextDecoder, Utf8Validation)
{
    using io::csv::TextDecoder;
    EXPECT_TRUE(TextDecoder::isValidUtf8("plain 中文 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(TextDecoder::isValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(TextDecoder::isValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(TextDecoder::isValidUtf8("\xE4\xB8"));          // cut short
    EXPECT_FALSE(TextDecoder::isValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

} // namespace
