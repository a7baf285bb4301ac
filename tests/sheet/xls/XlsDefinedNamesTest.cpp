// An .xls with defined names, written by gnumeric: the names are kept, and formulas through
// them compute what gnumeric computes.
#include "XlsTestSupport.h"

#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace sheet;
using namespace sheet::io;

// The fixture script writes named.xls and prints, besides any Python warnings, one line per
// checked cell giving the value gnumeric computed for it.
TEST(XlsDefinedNames, FormulasThroughNamesComputeWhatGnumericComputes)
{
    if (!xlstest::pythonHas("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl missing";
    xlstest::TempDir dir;
    const auto path = dir / "named.xls";
    const auto made = xlstest::runPython("make_named_fixture.py", {path.string()});
    // Exit status 3 from the script means ssconvert is missing, so the test is skipped rather than
    // failed.
    if (made.status == 3)
        GTEST_SKIP() << "ssconvert missing";
    ASSERT_EQ(made.status, 0) << made.output;

    SharedTables tables;
    std::unique_ptr<Workbook> book;
    try {
        book = xls::readXls(path, tables);
    } catch (const SheetError& e) {
        FAIL() << e.what();
    }
    const Worksheet* data = book->findSheet("Data");
    ASSERT_NE(data, nullptr);
    // A null scope asks for the workbook-wide name; "Bonus" is looked up with the Data sheet as
    // scope and must come back bound to that sheet.
    const DefinedName* sales = book->findName("sales", nullptr);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->formula, "Data!$A$1:$A$3");
    const DefinedName* bonus = book->findName("Bonus", data);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->scope, data);

    // Recalculating first lets the loop check both that results match gnumeric's and that no cell
    // is left marked for recalculation.
    formula::eval::recalculate(*book);
    std::istringstream lines(made.output);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        // For "Data!B2 42", bang is 4 and space is 7, so the sheet is "Data", the address is
        // substr(5, 2) = "B2" and the expected value is 42.
        const auto bang = line.find('!'), space = line.find(' ');
        if (bang == std::string::npos || space == std::string::npos || space < bang)
            continue;   // python's warnings
        const Worksheet* ws = book->findSheet(line.substr(0, bang));
        const auto at = parseCellAddress(line.substr(bang + 1, space - bang - 1));
        if (!ws || !at)
            continue;
        const Cell* c = ws->cell(at->row, at->col);
        ASSERT_NE(c, nullptr) << line;
        ASSERT_EQ(c->valueType(), CellType::Number) << line;
        EXPECT_FALSE(c->flags & Cell::kRecalculate) << line << ": kept the result the file had";
        const double expected = std::stod(line.substr(space + 1));
        // The tolerance is 1e-9 times the expected value's magnitude, but never below 1e-9; for
        // 5000 it is 5e-6.
        EXPECT_NEAR(c->v.number, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 14) << made.output;
}
