// Records that Excel and other writers use but our writer does not: shared and array formulas,
// data tables, 8-bit text in a code page, the 1904 date system, macro sheets, column
// descriptions past the last column. The stream is put together record by record.
#include "XlsTestSupport.h"

#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sheet;
using namespace sheet::io;
using namespace sheet::io::xls;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bof(std::uint16_t type)
{
    Bytes d;
    le::put16(d, 0x0600);
    le::put16(d, type);
    le::put16(d, 0x0DBB);
    le::put16(d, 0x07CC);
    le::put32(d, 0);
    le::put32(d, 6);
    return d;
}

Bytes xf(std::uint16_t format, std::uint16_t flags)
{
    Bytes d;
    le::put16(d, 0);
    le::put16(d, format);
    le::put16(d, flags);
    d.push_back(0x20);
    d.push_back(0);
    le::put16(d, 0);
    le::put32(d, 0);
    le::put32(d, 0);
    le::put16(d, 0x20C0);
    return d;
}

Bytes cellHeader(std::uint16_t row, std::uint16_t col, std::uint16_t xfIndex)
{
    Bytes d;
    le::put16(d, row);
    le::put16(d, col);
    le::put16(d, xfIndex);
    return d;
}

void append(Bytes& d, std::initializer_list<std::uint8_t> bytes) { d.insert(d.end(), bytes); }

Bytes formula(std::uint16_t row, std::uint16_t col, std::uint16_t xfIndex, const Bytes& value, const Bytes& tokens)
{
    Bytes d = cellHeader(row, col, xfIndex);
    d.insert(d.end(), value.begin(), value.end());
    le::put16(d, 0);
    le::put32(d, 0);
    le::put16(d, std::uint16_t(tokens.size()));
    d.insert(d.end(), tokens.begin(), tokens.end());
    return d;
}

Bytes numberValue(double v)
{
    Bytes d;
    le::putDouble(d, v);
    return d;
}

Bytes exp(std::uint16_t row, std::uint16_t col)
{
    Bytes d{0x01};
    le::put16(d, row);
    le::put16(d, col);
    return d;
}

Bytes foreignWorkbook()
{
    BiffRecordWriter w;
    w.record(rec::Bof, bof(rec::kBofGlobals));
    w.record16(rec::CodePage, 936);
    w.record16(rec::Date1904, 1);
    {
        Bytes font;
        le::put16(font, 200);
        le::put16(font, 0);
        le::put16(font, 0x7FFF);
        le::put16(font, 400);
        le::put16(font, 0);
        append(font, {0, 0, 0, 0});
        append(font, {5, 0, 'A', 'r', 'i', 'a', 'l'});
        w.record(rec::Font, font);
    }
    writeStringRecord(w, rec::Format, {164, 0}, BiffString("yyyy-mm-dd"));
    w.record(rec::Xf, xf(0, 0xFFF5));
    w.record(rec::Xf, xf(0, 0x0001));
    w.record(rec::Xf, xf(164, 0x0001));
    std::size_t sheetOffset[2];
    for (int i = 0; i < 2; ++i) {
        Bytes d(6, 0);
        d[5] = i == 0 ? 0 : 1;  // a worksheet, then a macro sheet
        const std::string name = i == 0 ? "Sheet1" : "Macro1";
        d.push_back(std::uint8_t(name.size()));
        d.push_back(0);
        d.insert(d.end(), name.begin(), name.end());
        sheetOffset[i] = w.position() + 4;
        w.record(rec::BoundSheet, d);
    }
    {
        Bytes sst;
        le::put32(sst, 1);
        le::put32(sst, 1);
        append(sst, {4, 0, 0, 'r', 'i', 'c', 'h'});
        w.record(rec::Sst, sst);
    }
    w.append(rec::Eof, 0);

    w.patch32(sheetOffset[0], std::uint32_t(w.position()));
    w.record(rec::Bof, bof(rec::kBofWorksheet));
    {
        // Column widths for A to IW: the last one is past the grid.
        Bytes col;
        le::put16(col, 0);
        le::put16(col, 256);
        le::put16(col, 3000);
        le::put16(col, 1);
        le::put16(col, 0);
        le::put16(col, 0);
        w.record(rec::ColInfo, col);
    }
    w.record(rec::Number, [] { Bytes d = cellHeader(0, 0, 2); le::putDouble(d, 40000); return d; }());
    w.record(rec::Number, [] { Bytes d = cellHeader(1, 0, 1); le::putDouble(d, 2); return d; }());
    w.record(rec::Number, [] { Bytes d = cellHeader(2, 0, 1); le::putDouble(d, 3); return d; }());

    // B1:B3 share "A1*2", one row at a time (RefN: same row, one column left).
    const Bytes shared = {0x4C, 0x00, 0x00, 0xFF, 0xC0, 0x1E, 0x02, 0x00, 0x05};
    w.record(rec::Formula, formula(0, 1, 1, {0x00, 0, 0, 0, 0, 0, 0xFF, 0xFF}, exp(0, 1)));
    {
        Bytes d;
        le::put16(d, 0);
        le::put16(d, 2);
        append(d, {1, 1, 0, 3});
        le::put16(d, std::uint16_t(shared.size()));
        d.insert(d.end(), shared.begin(), shared.end());
        w.record(rec::SharedFormula, d);
    }
    writeStringRecord(w, rec::String, {}, BiffString("two"));
    w.record(rec::Formula, formula(1, 1, 1, numberValue(4), exp(0, 1)));
    w.record(rec::Formula, formula(2, 1, 2, numberValue(6), exp(0, 1)));

    // C1:C2 hold one array formula {=A2:A3*10}.
    const Bytes array = {0x65, 0x01, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x00, 0xC0, 0x1E, 0x0A, 0x00, 0x05};
    w.record(rec::Formula, formula(0, 2, 1, numberValue(20), exp(0, 2)));
    {
        Bytes d;
        le::put16(d, 0);
        le::put16(d, 1);
        append(d, {2, 2});
        le::put16(d, 0);
        le::put32(d, 0);
        le::put16(d, std::uint16_t(array.size()));
        d.insert(d.end(), array.begin(), array.end());
        w.record(rec::Array, d);
    }
    w.record(rec::Formula, formula(1, 2, 1, numberValue(30), exp(0, 2)));

    // D1: a data table cell keeps its value.
    w.record(rec::Formula, formula(0, 3, 1, numberValue(5), {0x02, 0x00, 0x00, 0x03, 0x00}));
    // E1: 8-bit text in the GBK code page ("中文").
    w.record(rec::Label, [] { Bytes d = cellHeader(0, 4, 1); append(d, {4, 0, 0, 0xD6, 0xD0, 0xCE, 0xC4}); return d; }());
    // F1: a shared string; G1: a boolean formula result; H1: an error result.
    w.record(rec::LabelSst, [] { Bytes d = cellHeader(0, 5, 1); le::put32(d, 0); return d; }());
    w.record(rec::Formula, formula(0, 6, 1, {0x01, 0, 1, 0, 0, 0, 0xFF, 0xFF}, {0x1D, 0x01}));
    w.record(rec::Formula, formula(0, 7, 1, {0x02, 0, 0x2A, 0, 0, 0, 0xFF, 0xFF}, {0x1C, 0x2A}));
    // A4: a formula whose date result shifts with the 1904 system.
    w.record(rec::Formula, formula(3, 0, 2, numberValue(40001), {0x44, 0x00, 0x00, 0x00, 0xC0, 0x1E, 0x01, 0x00, 0x03}));
    // A5: a formula under the record id of BIFF4, which some writers still use.
    w.record(rec::FormulaOld, formula(4, 0, 1, numberValue(4), {0x44, 0x01, 0x00, 0x00, 0xC0, 0x1E, 0x02, 0x00, 0x05}));
    w.append(rec::Eof, 0);

    w.patch32(sheetOffset[1], std::uint32_t(w.position()));
    w.record(rec::Bof, bof(rec::kBofMacro));
    w.append(rec::Eof, 0);

    cfb::CompoundFileWriter file;
    file.addStream("Workbook", w.bytes());
    return file.build();
}

TEST(XlsForeignRecords, ReadAsTheirWritersMeantThem)
{
    xlstest::TempDir dir;
    xlstest::writeFile(dir / "foreign.xls", foreignWorkbook());
    EXPECT_EQ(readXlsSheetNames(dir / "foreign.xls"), std::vector<std::string>{"Sheet1"});
    SharedTables tables;
    const auto book = readXls(dir / "foreign.xls", tables);
    ASSERT_EQ(book->sheetCount(), 1u) << "the macro sheet is no worksheet";
    const Worksheet& ws = book->sheet(0);

    const std::string expected =
        "active 0\n"
        "sheet Sheet1 vis=0 defrow=15\n"
        "  A1 n 41462 | fmt=yyyy-mm-dd font=Arial/10/u0/v0/auto\n"
        "  B1 f =A1*2 -> s \"two\" | fmt=General font=Arial/10/u0/v0/auto\n"
        "  C1 f =A2:A3*10 {array} -> n 20 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  D1 n 5 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  E1 s \"中文\" | fmt=General font=Arial/10/u0/v0/auto\n"
        "  F1 s \"rich\" | fmt=General font=Arial/10/u0/v0/auto\n"
        "  G1 f =TRUE -> b TRUE | fmt=General font=Arial/10/u0/v0/auto\n"
        "  H1 f =#N/A -> e #N/A | fmt=General font=Arial/10/u0/v0/auto\n"
        "  A2 n 2 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  B2 f =A2*2 -> n 4 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  C2 n 30 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  A3 n 3 | fmt=General font=Arial/10/u0/v0/auto\n"
        "  B3 f =A3*2 -> n 1468 | fmt=yyyy-mm-dd font=Arial/10/u0/v0/auto\n"
        "  A4 f =A1+1 -> n 41463 | fmt=yyyy-mm-dd font=Arial/10/u0/v0/auto\n"
        "  A5 f =A2*2 -> n 4 | fmt=General font=Arial/10/u0/v0/auto\n";
    std::string dump = xlstest::dump(*book);
    // Columns A to IV carry the width; IW is past the grid and left out.
    EXPECT_EQ(ws.columns().size(), 256u);
    EXPECT_EQ(std::lround(ws.columns().at(255).width * 256), 3000);
    dump = dump.substr(0, dump.find("  col A"));
    EXPECT_EQ(xlstest::difference(expected, dump), "");
}

} // namespace
