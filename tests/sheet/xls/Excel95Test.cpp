// Excel 5/95 workbooks (BIFF5/7): written by gnumeric, checked against xlrd's reading of the
// same file, formulas included.
#include "XlsTestSupport.h"

#include "sheet/io/xls/XlsIO.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

using namespace sheet;
using namespace sheet::io;
using namespace sheet::io::xls;

namespace {

std::string valueText(const Worksheet& ws, const Cell& c)
{
    // Renders a cell the way the fixture script prints it: a type letter, then the value. %.17g
    // gives enough digits that two doubles print alike only when they are equal.
    char buf[40];
    switch (c.valueType()) {
    case CellType::Number:
        std::snprintf(buf, sizeof buf, "%.17g", c.v.number);
        return std::string("n ") + buf;
    case CellType::String: return "s " + ws.stringOf(c);
    case CellType::Boolean: return std::string("b ") + (c.v.boolean ? "TRUE" : "FALSE");
    default: return "other";
    }
}

TEST(Excel95, ValuesAndFormulasMatchAnIndependentReader)
{
    if (!xlstest::pythonHas("openpyxl") || !xlstest::pythonHas("xlrd"))
        GTEST_SKIP() << "python3-openpyxl or python3-xlrd missing";
    xlstest::TempDir dir;
    const auto path = dir / "excel95.xls";
    const auto made = xlstest::runPython("make_biff7_fixture.py", {path.string()});
    // Exit status 3 is how the script reports that ssconvert is missing.
    if (made.status == 3)
        GTEST_SKIP() << "ssconvert missing";
    ASSERT_EQ(made.status, 0) << made.output;

    SharedTables tables;
    std::unique_ptr<Workbook> book;
    try {
        book = readXls(path, tables);
    } catch (const SheetError& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(readXlsSheetNames(path), (std::vector<std::string>{"Data", "Other"}));

    // Each output line is sheet!address, a space, then the value text. The line is rebuilt from
    // this reader's cell and compared as a whole.
    std::istringstream lines(made.output);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        const auto bang = line.find('!');
        // The first space ends the address, so sheet names checked this way must not contain
        // spaces.
        const auto space = line.find(' ');
        ASSERT_NE(bang, std::string::npos) << line;
        const std::string sheetName = line.substr(0, bang);
        const auto address = parseCellAddress(line.substr(bang + 1, space - bang - 1));
        ASSERT_TRUE(address) << line;
        const Worksheet* ws = book->findSheet(sheetName);
        ASSERT_NE(ws, nullptr) << line;
        const Cell* c = ws->cell(address->row, address->col);
        ASSERT_NE(c, nullptr) << line;
        EXPECT_EQ(sheetName + "!" + line.substr(bang + 1, space - bang - 1) + " " + valueText(*ws, *c), line);
        ++checked;
    }
    // At least 20 lines must be checked, so an empty or cut-short output cannot pass.
    EXPECT_GE(checked, 20);

    // Formula text as this reader renders it on the Data sheet; D2 reaches into Other.
    const std::map<std::string, std::string> formulas = {
        {"A2", "A1+B1*2"}, {"B2", "SUM(A1:B1)"}, {"C2", "IF(A1>0,\"pos\",\"neg\")"},
        {"D2", "Other!A1*2"}, {"A3", "C1&\"!\""}, {"B8", "A8*10"},
    };
    const Worksheet& data = book->sheet(0);
    for (const auto& [at, text] : formulas) {
        const auto a = parseCellAddress(at);
        const Cell* c = data.cell(a->row, a->col);
        ASSERT_TRUE(c && c->type == CellType::Formula) << at;
        EXPECT_EQ(data.formulaOf(*c), text) << at;
    }
    // Row 0, column 1 is B1 on Other, whose formula refers back to Data.
    const Cell* other = book->sheet(1).cell(0, 1);
    ASSERT_TRUE(other && other->type == CellType::Formula);
    EXPECT_EQ(book->sheet(1).formulaOf(*other), "Data!A1+$A$1");
}

} // namespace
