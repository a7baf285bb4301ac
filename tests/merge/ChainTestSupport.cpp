/*
 * Reads a workbook back as each sheet's name with its column A texts. It uses a python3 reader
 * with openpyxl and xlrd when that reader starts, and otherwise the program's own reader. The
 * probe result is cached for the whole run. Both paths drop trailing empty texts, so their views
 * compare equal.
 */
#include "ChainTestSupport.h"

#include "MergeTestSupport.h"
#include "sheet/model/Worksheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace chaintest {

namespace {

// Only empty texts at the end are dropped. For example, {"a","","b","",""} becomes {"a","","b"}.
Texts trimmed(Texts texts)
{
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    return texts;
}

} // namespace

bool oracleAvailable()
{
    static const bool available = [] {
        QProcess p;
        p.start("/usr/bin/python3", {"-c", "import openpyxl, xlrd"});
        // A missing interpreter, an import error or a timeout after 60 seconds all give false.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return available;
}

SheetColumns oracleSheets(const QString& path)
{
    SheetColumns sheets;
    if (!oracleAvailable())
        return sheets;
    QProcess p;
    p.start("/usr/bin/python3",
            {qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/dump_sheet_columns.py", path});
    const bool finished = p.waitForFinished(120000);
    // EXPECT keeps the test running, and unreadable output then parses to no sheets.
    EXPECT_TRUE(finished && p.exitCode() == 0)
        << "the independent reader refused " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    // Each element is a pair of a sheet name and an array of cell texts.
    for (const QJsonValue sheet : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        Texts column;
        for (const QJsonValue cell : sheet.toArray().at(1).toArray())
            column.push_back(cell.toString().toStdString());
        sheets.emplace_back(sheet.toArray().at(0).toString().toStdString(), trimmed(column));
    }
    return sheets;
}

SheetColumns ownSheets(const QString& path)
{
    SheetColumns sheets;
    auto read = mergetest::readBook(path);
    for (std::size_t s = 0; s < read->book->sheetCount(); ++s) {
        const sheet::Worksheet& ws = read->book->sheet(s);
        sheets.emplace_back(ws.name(), trimmed(mergetest::columnTexts(ws)));
    }
    return sheets;
}

SheetColumns readBack(const QString& path)
{
    return oracleAvailable() ? oracleSheets(path) : ownSheets(path);
}

} // namespace chaintest
