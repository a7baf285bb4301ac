/*
 * Builds in-memory workbooks for the .xlsx tests. makeSampleWorkbook fills a first sheet with one
 * cell of each value type and formulas whose cached results are number, string, error and blank,
 * then adds number formats, merges, column and row settings and two more sheets.
 * putTextsAndFormulas lays a list of texts into two rows. Number formats, styles and strings are
 * interned in the SharedTables passed in or reached through the sheet, so cells refer to entries
 * in those tables.
 */
#include "SampleWorkbook.h"

#include "sheet/model/SharedTables.h"

namespace sheet::testing {

namespace {

// Interns `code` as a number format, then a style whose only setting is that format; the returned
// style index is what setNumber takes.
std::uint32_t formatted(SharedTables& t, const std::string& code)
{
    Style s;
    s.numFmt = t.styles.internNumFmt(code);
    return t.styles.intern(s);
}

// A cell carrying only a type, passed to setFormula as the cached result; the caller fills in the
// value field that matches the type.
Cell cached(CellType type)
{
    Cell c;
    c.type = type;
    return c;
}

} // namespace

std::unique_ptr<Workbook> makeSampleWorkbook(SharedTables& t)
{
    auto book = std::make_unique<Workbook>(t, FileFormat::Xlsx);
    Worksheet& ws = book->appendSheet("数据");
    ws.setNumber(0, 0, 1.5, formatted(t, "0.00"));
    ws.setString(0, 1, "中文 & <text>");
    ws.setBoolean(0, 2, true);
    ws.setError(0, 3, ErrorCode::NA);
    Cell number = cached(CellType::Number);
    number.v.number = 3;
    ws.setFormula(0, 4, "A1*2", number);
    Cell text = cached(CellType::String);
    text.v.string = t.strings.intern("ab");
    ws.setFormula(0, 5, "\"a\"&\"b\"", text);
    Cell err = cached(CellType::Error);
    err.error = ErrorCode::Div0;
    ws.setFormula(0, 6, "1/0", err);
    // A Blank cached result covers a formula that has no cached value.
    ws.setFormula(0, 7, "NOW()", cached(CellType::Blank));
    Cell array = cached(CellType::Number);
    array.v.number = 5;
    ws.setFormula(0, 8, "SUM(A1:A2*2)", array);
    // back() is taken to be the I1 formula just written, which holds while column 8 is the last
    // cell of row 0.
    ws.rowForWrite(0).cells.back().flags |= Cell::kArrayFormula;

    // Day serial numbers with date formats; the .5 in the next cell adds half a day, so it also
    // has a time part.
    ws.setNumber(1, 0, 45352, formatted(t, "yyyy\"年\"m\"月\"d\"日\""));
    ws.setNumber(1, 1, 45352.5, formatted(t, "mm-dd-yy"));
    ws.setString(4, 0, "merged");
    ws.merges().push_back({4, 0, 5, 2});
    ws.merges().push_back({5, 1, 6, 1});  // overlaps the one above: left out
    ws.columns()[1].width = 12.7109375;
    ws.columns()[3].hidden = true;
    ws.columns()[3].width = 9.140625;
    ws.rowForWrite(2).height = 30;
    ws.rowForWrite(3).hidden = true;
    ws.setNumber(3, 0, 4);

    book->appendSheet("Hidden").visibility = SheetVisibility::Hidden;
    book->appendSheet("Third").setNumber(0, 0, 3);
    // The index is zero-based, as dumpWorkbook compares it with a sheet's position, so 2 makes
    // "Third" active.
    book->activeSheet = 2;
    return book;
}

void putTextsAndFormulas(Worksheet& ws, const std::vector<std::string>& texts,
                         const std::function<std::string(const std::string&)>& formula)
{
    // Column c gets texts[c] in row 0 and formula(texts[c]) in row 1, cached as the same text
    // interned through the sheet's tables; texts {"a","b"} give A1 "a", B1 "b", and A2, B2 holding
    // formula("a"), formula("b").
    for (ColIndex c = 0; c < texts.size(); ++c) {
        ws.setString(0, c, texts[c]);
        Cell cached;
        cached.type = CellType::String;
        cached.v.string = ws.tables().strings.intern(texts[c]);
        ws.setFormula(1, c, formula(texts[c]), cached);
    }
}

} // namespace sheet::testing
