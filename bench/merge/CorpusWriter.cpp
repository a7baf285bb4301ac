/*
 * Builds a repeatable corpus of xlsx workbooks for the merge benchmarks. writeCorpus makes one
 * workbook per file index, with sheets named 数据1, 数据2 and so on, and fillSheet fills each sheet
 * from the file and row numbers alone. A marker file written after the last workbook lets a later
 * call with the same shape return the paths without writing anything.
 */
#include "CorpusWriter.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <fstream>

namespace bench {

namespace {

// Row 0 holds bold titles, rows 1 to rows-2 hold data and row rows-1 holds the totals. With rows =
// 2000, the data spans sheet rows 2 to 1999 and the totals sit on row 2000.
void fillSheet(sheet::Worksheet& ws, sheet::SharedTables& tables, int file, int rows)
{
    sheet::Font boldFont;
    boldFont.bold = true;
    sheet::Style header;
    header.font = tables.styles.internFont(boldFont);
    const auto bold = tables.styles.intern(header);
    sheet::Style dateStyle;
    dateStyle.numFmt = tables.styles.internNumFmt("yyyy-mm-dd");
    const auto date = tables.styles.intern(dateStyle);
    sheet::Style moneyStyle;
    moneyStyle.numFmt = tables.styles.internNumFmt("#,##0.00");
    const auto money = tables.styles.intern(moneyStyle);

    const char* titles[] = {"序号", "名称", "日期", "数量", "单价", "金额", "备注", "类别", "编号", "折扣"};
    for (sheet::ColIndex c = 0; c < 10; ++c)
        ws.setString(0, c, titles[c], bold);
    const char* names[] = {"苹果", "香蕉", "橙子", "葡萄", "西瓜", "草莓", "芒果", "菠萝"};
    const char* notes[] = {"已入库", "待审核", "已发货", "退货"};
    const sheet::RowIndex last = sheet::RowIndex(rows - 1);
    for (sheet::RowIndex r = 1; r < last; ++r) {
        // With r = 1 and file = 0, qty is 8 and price is 13.5, so the cached amount is 108.
        const double qty = double((r * 7 + file) % 100 + 1);
        const double price = double((r * 13) % 50) + 0.5;
        ws.setNumber(r, 0, r);
        ws.setString(r, 1, std::string(names[r % 8]) + std::to_string(r % 50));
        ws.setNumber(r, 2, 45000 + (r % 365), date);
        ws.setNumber(r, 3, qty);
        ws.setNumber(r, 4, price, money);
        sheet::Cell cached;
        cached.type = sheet::CellType::Number;
        cached.v.number = qty * price;
        const std::string row = std::to_string(r + 1);
        // Row indices are zero-based but formula text is one-based, hence r + 1: row 1 gets D2*E2.
        // The cached value gives readers an amount without evaluating the formula.
        ws.setFormula(r, 5, "D" + row + "*E" + row, cached, money);
        ws.setString(r, 6, notes[r % 4]);
        ws.setString(r, 7, "类" + std::to_string(r % 10));
        ws.setString(r, 8, "NO-" + std::to_string(file) + "-" + std::to_string(r));
        ws.setNumber(r, 9, 0.95);
    }
    ws.setString(last, 0, "合计", bold);
    sheet::Cell zero;
    zero.type = sheet::CellType::Number;
    for (sheet::ColIndex c : {3u, 5u})
        ws.setFormula(last, c,
                      "SUM(" + sheet::columnLetters(c) + "2:" + sheet::columnLetters(c) + std::to_string(rows - 1) + ")",
                      zero, bold);
}

} // namespace

std::vector<std::filesystem::path> writeCorpus(const std::filesystem::path& folder, int files, int sheets, int rows)
{
    std::filesystem::create_directories(folder);
    const std::string shape = std::to_string(files) + "x" + std::to_string(sheets) + "x" + std::to_string(rows);
    // The shape appears in both the marker and the file names, so corpora of different shapes can
    // share one folder. The marker is written only after every workbook, so an interrupted run
    // writes all of them again.
    const auto marker = folder / ("corpus-" + shape + ".done");
    std::vector<std::filesystem::path> paths;
    for (int f = 0; f < files; ++f)
        paths.push_back(folder / ("source" + std::to_string(f) + "-" + shape + ".xlsx"));
    if (std::filesystem::exists(marker))
        return paths;
    for (int f = 0; f < files; ++f) {
        sheet::SharedTables tables;
        sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
        for (int s = 1; s <= sheets; ++s)
            fillSheet(book.appendSheet("数据" + std::to_string(s)), tables, f, rows);
        sheet::io::writeWorkbook(book, paths[std::size_t(f)]);
    }
    std::ofstream(marker) << shape << '\n';
    return paths;
}

} // namespace bench
