/*
 * Shared helpers for the merge tests: they build workbooks from text specs, lay out a private
 * sandbox with program templates and a sources folder, read results back with the project's
 * reader, and run the merge-run program and Python fixture scripts as child processes. A Sandbox
 * must exist, and so have written its templates, before mergeRun is pointed at its work root. The
 * program and script locations come from MERGER_BIN_DIR and MERGER_SOURCE_DIR.
 */
#include "MergeTestSupport.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Worksheet.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>

namespace mergetest {

namespace {

// Converts through UTF-16, so non-ASCII characters in a path reach std::filesystem unchanged.
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

} // namespace

// Example: tag "a" with 2 rows gives {"a1","1"} and {"a2","2"}; writeBook then stores column B as
// numbers.
SheetSpec labelled(const std::string& name, const std::string& tag, int rows)
{
    SheetSpec spec{name, {}};
    for (int r = 1; r <= rows; ++r)
        spec.rows.push_back({tag + std::to_string(r), std::to_string(r)});
    return spec;
}

void writeBook(const QString& path, const std::vector<SheetSpec>& sheets)
{
    sheet::SharedTables tables;
    const auto format = path.endsWith(QLatin1String(".xls")) ? sheet::FileFormat::Xls : sheet::FileFormat::Xlsx;
    sheet::Workbook book(tables, format);
    for (const SheetSpec& spec : sheets) {
        sheet::Worksheet& ws = book.appendSheet(spec.name);
        for (std::size_t r = 0; r < spec.rows.size(); ++r) {
            for (std::size_t c = 0; c < spec.rows[r].size(); ++c) {
                const std::string& text = spec.rows[r][c];
                // An empty text leaves the cell absent, not blank.
                if (text.empty())
                    continue;
                double number = 0;
                // The whole text must parse: "12" becomes a number, while "a1" and "1x" (which
                // stops early) stay strings.
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
                if (ec == std::errc() && end == text.data() + text.size())
                    ws.setNumber(sheet::RowIndex(r), sheet::ColIndex(c), number);
                else
                    ws.setString(sheet::RowIndex(r), sheet::ColIndex(c), text);
            }
        }
    }
    // Creates the parent folders, so a source can be written under a path no folder exists for
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sheet::io::writeWorkbook(book, fsPath(path));
}

Sandbox::Sandbox(int templateSheets)
{
    paths.workRoot = QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/OSKEL"));
    paths.programDir = QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/program"));
    QDir().mkpath(paths.programDir);
    QDir().mkpath(m_dir.path() + QStringLiteral("/sources"));
    std::vector<SheetSpec> sheets;
    // templateSheets sheets named Sheet1, Sheet2 … with no rows, written to all three template
    // files.
    for (int s = 1; s <= templateSheets; ++s)
        sheets.push_back({"Sheet" + std::to_string(s), {}});
    writeBook(paths.programDir + QStringLiteral("/test.xlsx"), sheets);
    writeBook(paths.programDir + QStringLiteral("/test00.xls"), sheets);
    writeBook(paths.programDir + QStringLiteral("/test00.xlsx"), sheets);
}

QString Sandbox::source(const QString& name) const
{
    return QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/sources/") + name);
}

QStringList Sandbox::resultFiles() const
{
    return QDir(paths.tempDir()).entryList(QDir::Files, QDir::Name);
}

std::unique_ptr<ReadBook> readBook(const QString& path)
{
    // The tables the reader fills and the book read with them live in one heap object, so they are
    // returned and destroyed together.
    auto read = std::make_unique<ReadBook>();
    read->book = sheet::io::readWorkbook(fsPath(path), read->tables);
    return read;
}

std::vector<std::string> columnTexts(const sheet::Worksheet& ws, sheet::ColIndex col)
{
    std::vector<std::string> texts;
    // One entry per row up to rowCount. A missing or blank cell gives "". A whole number prints
    // without decimals (45001 gives "45001"); any other number uses std::to_string (2.5 gives
    // "2.500000").
    for (sheet::RowIndex r = 0; r < ws.rowCount(); ++r) {
        const sheet::Cell* cell = ws.cell(r, col);
        if (!cell || cell->valueType() == sheet::CellType::Blank) {
            texts.emplace_back();
        } else if (cell->valueType() == sheet::CellType::Number) {
            const double v = cell->v.number;
            texts.push_back(v == std::floor(v) ? std::to_string((long long)v) : std::to_string(v));
        } else {
            texts.push_back(ws.stringOf(*cell));
        }
    }
    return texts;
}

void writeDatedFormula(const QString& path, const std::string& sheetName)
{
    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
    sheet::Worksheet& ws = book.appendSheet(sheetName);
    sheet::Style dateStyle;
    dateStyle.numFmt = tables.styles.internNumFmt("yyyy-mm-dd");
    // B1 holds 45000, and A1's formula B1+1 carries the cached 45001 in the date style.
    ws.setNumber(0, 1, 45000);
    sheet::Cell cached;
    cached.type = sheet::CellType::Number;
    cached.v.number = 45001;
    ws.setFormula(0, 0, "B1+1", cached, tables.styles.intern(dateStyle));
    sheet::io::writeWorkbook(book, fsPath(path));
}

void expectDatedFormula(const ReadBook& read, const sheet::Worksheet& ws, bool valuesOnly)
{
    const sheet::Cell* a1 = ws.cell(0, 0);
    ASSERT_TRUE(a1);
    // A values-only merge turns the cell into a plain Number; otherwise it stays a Formula. Either
    // way its value type is Number.
    EXPECT_EQ(a1->type, valuesOnly ? sheet::CellType::Number : sheet::CellType::Formula);
    EXPECT_EQ(a1->valueType(), sheet::CellType::Number);
    EXPECT_EQ(a1->v.number, 45001);
    EXPECT_EQ(read.tables.styles.numFmt(read.tables.styles.style(a1->style).numFmt), "yyyy-mm-dd");
    if (!valuesOnly) {
        EXPECT_EQ(ws.formulaOf(*a1), "B1+1");
    }
}

ToolRun mergeRun(const QStringList& args)
{
    QProcess process;
    // The run is given 120 s. On timeout the returned ToolRun keeps exitCode -1 and empty output.
    process.start(qEnvironmentVariable("MERGER_BIN_DIR") + "/merge-run", args);
    ToolRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    // "result: " is 8 characters, so mid(8) leaves the path.
    if (!run.out.isEmpty() && run.out.last().startsWith("result: "))
        run.result = run.out.last().mid(8);
    return run;
}

QString scriptPath(const char* script)
{
    return qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/" + script;
}

QString makePythonFixtures(const char* script, const QString& folder, const QString& modules, bool* missing)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess p;
    // *missing is set when the import check times out or fails, before the fixture script runs.
    p.start(python, {"-c", "import " + modules});
    *missing = !p.waitForFinished(60000) || p.exitCode() != 0;
    if (*missing)
        return QStringLiteral("python3 with %1 is not installed").arg(modules);
    // The script receives the target folder as its only argument and is given 300 s.
    p.start(python, {scriptPath(script), folder});
    if (p.waitForFinished(300000) && p.exitCode() == 0)
        return {};
    // On failure the script's standard error is returned, followed by the script's name.
    return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (%1 failed)").arg(script);
}

} // namespace mergetest
