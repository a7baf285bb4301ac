// The rule export with its two text converters, and the leftover list procedures.
#include "Form1Fixture.h"

#include "merge/panels/Controls.h"
#include "workbench/FilePage.h"
#include "workbench/LeftoverCommands.h"
#include "workbench/LeftoverProcedures.h"
#include "workbench/Module1.h"
#include "workbench/RuleExport.h"
#include "workbench/SourceFiles.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <limits>

using workbench::Module1;

// Module1 gets the scripted message boxes, so its messages are recorded rather than shown.
class Module1Test : public ::testing::Test {
protected:
    testsupport::ScriptedMessageBoxes messages;
    Module1 module1{messages};
};

TEST_F(Module1Test, TextToCodesGivesAnsiCodes)
{
    struct Case {
        QString text;
        QString codes;
    };
    // Codes are space-separated. A single-byte character gives its byte value, and a double-byte
    // character gives one negative number. A character outside the code page gives 63, the code of
    // "?".
    const Case cases[] = {
        {"AB", "65 66"}, {" ", "32"}, {"-7", "45 55"}, {QStringLiteral("A中"), "65 -10544"},
        {QStringLiteral("合并"), "-17713 -19806"}, {QStringLiteral("€"), "128"},
        {QStringLiteral("ሴ"), "63"},  // not in the code page: "?"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(module1.TextToCodes(c.text), c.codes);
    }
    EXPECT_TRUE(messages.shown.empty());

    // Empty input returns an empty string and shows one untitled message.
    EXPECT_EQ(module1.TextToCodes(QString()), QString());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("字符串不能为空 ")});
    EXPECT_TRUE(messages.shown.front().title.isEmpty());
}

TEST_F(Module1Test, ScrambleTextDependsOnlyOnTextAndSeed)
{
    const QString text = QStringLiteral("65 -10544 Rule: A中 合并");
    std::int32_t seed = 12345;
    const QString first = module1.ScrambleText(text, seed);
    std::int32_t other = 999;
    module1.ScrambleText(QStringLiteral("something else"), other);
    // Equal text and seed give equal output, whatever other calls came in between.
    EXPECT_EQ(module1.ScrambleText(text, seed), first);
    // A positive seed passed by reference comes back unchanged.
    EXPECT_EQ(seed, 12345);
    EXPECT_EQ(first.size(), text.size());
    EXPECT_NE(first, text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        // Each output character XORed with its input character, in code page values, lies from
        // kWindowLow to kWindowHigh.
        const int k = Module1::ansiCode(first.at(i)) ^ Module1::ansiCode(text.at(i));
        EXPECT_GE(k, Module1::kWindowLow);
        EXPECT_LE(k, Module1::kWindowHigh);
    }

    std::int32_t negative = -12345;
    // A negative seed is replaced in place by its absolute value and scrambles the same as the
    // positive seed.
    EXPECT_EQ(module1.ScrambleText(text, negative), first);
    EXPECT_EQ(negative, 12345);
    std::int32_t another = 54321;
    EXPECT_NE(module1.ScrambleText(text, another), first);

    std::int32_t any = 7;
    EXPECT_EQ(module1.ScrambleText(QString(), any), QString());
    EXPECT_TRUE(messages.shown.empty());

    std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    // The lowest int32 has no positive counterpart, so the call returns an empty string and shows
    // the overflow message.
    EXPECT_EQ(module1.ScrambleText(text, lowest), QString());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("6\\溢出")});
}

TEST(LeftoverProcedures, UncheckListUnticksAndKeepsRows)
{
    QListWidget list;
    const QStringList rows{"b", "a", "c"};
    for (const QString& row : rows)
        panels::addCheckRow(&list, row);
    // Rows that are already unticked stay unticked.
    workbench::UncheckList(&list);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.item(i)->checkState(), Qt::Unchecked);

    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setCheckState(Qt::Checked);
    workbench::UncheckList(&list);
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.item(i)->text(), rows.at(i));
        EXPECT_EQ(list.item(i)->checkState(), Qt::Unchecked);
    }
    // A null list is accepted.
    workbench::UncheckList(nullptr);
}

TEST(LeftoverProcedures, ListHasTextAndWjmNames)
{
    QListWidget list;
    // The match is exact and case-sensitive, giving "be" or "notbe". An empty list and a null list
    // both give an empty string rather than "notbe".
    EXPECT_EQ(workbench::ListHasText(&list, "a"), QString());
    EXPECT_EQ(workbench::ListHasText(nullptr, "a"), QString());
    list.addItems({"Sheet1", "汇总"});
    EXPECT_EQ(workbench::ListHasText(&list, QStringLiteral("汇总")), QStringLiteral("be"));
    EXPECT_EQ(workbench::ListHasText(&list, "Sheet1"), QStringLiteral("be"));
    EXPECT_EQ(workbench::ListHasText(&list, "sheet1"), QStringLiteral("notbe"));

    struct Case {
        const char* path;
        const char* name;
    };
    // The folder is dropped at either kind of separator, along with a .xlsx, .xls or .csv ending
    // in any case.
    const Case cases[] = {
        {"C:\\data\\a.xlsx", "a"},       {"C:\\data\\B.XLSX", "B"},   {"C:\\data\\c.xls", "c"},
        {"C:\\data\\d.XLS", "d"},        {"C:\\data\\e.csv", "e"},    {"/home/u/f.xlsx", "f"},
        {"noslash.xls", "noslash"},      {"g.xlsx.bak", "g.xls"},    {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workbench::wjmFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(LeftoverProcedures, WjmListsTheNamesFromRowTwo)
{
    QListWidget list;
    for (const char* path : {"C:\\in\\甲.xlsx", "/data/b.xls", "c.csv"})
        panels::addCheckRow(&list, QString::fromUtf8(path));
    // With no worksheet the list is not touched, and row 0 stays unticked.
    workbench::wjm(&list, nullptr);  // no worksheet: nothing happens
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);

    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
    sheet::Worksheet& sheet = book.appendSheet("Sheet1");
    // Row 0 of the sheet stays empty. Each list row's bare name goes to the next row of column 0.
    workbench::wjm(&list, &sheet);
    EXPECT_EQ(sheet.cell(0, 0), nullptr);
    const char* names[] = {"甲", "b", "c"};
    for (int row = 0; row < 3; ++row) {
        const sheet::Cell* cell = sheet.cell(sheet::RowIndex(row + 1), 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(sheet.stringOf(*cell), names[row]);
    }
    // Column 0 gets exactly one fitted width entry.
    ASSERT_EQ(sheet.columns().count(0), 1u);  // fitted
    EXPECT_GT(sheet.columns().at(0).width, 0.0);
    EXPECT_EQ(sheet.selectionRow, 1u);
    EXPECT_EQ(sheet.selectionCol, 1u);
    // Only the first list row ends up ticked.
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
}

// The rule export from the hidden button, on a workbook openpyxl wrote.
class RuleExportTest : public Form1Fixture {
protected:
    void SetUp() override
    {
        Form1Fixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Only the first sheet's rows should be read. The sheet "Other" lies outside the expected
        // output.
        source = folder.filePath("规则.xlsx");
        const char* script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["名称", "代码", "x", "y", "z", "w"])
ws.append(["钢笔", 12, 1.5, None, "A中", True])
ws.append(["纸", -3, None, None, None, "end"])
wb.create_sheet("Other").append(["not", "read"])
wb.save(sys.argv[1])
)";
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, source});
        // The test is skipped rather than failed when python3 or openpyxl is missing.
        if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            GTEST_SKIP() << "python3 with openpyxl is needed to write the fixture";
        // The workbook becomes the file list's only row, which the export reads.
        window->filePage()->sourceFiles().append({source});
        exportPath = folder.filePath("rules.txt");
        // The save dialog is replaced, so each run writes to whatever exportPath holds at that
        // moment.
        exports().setSaveDialog([this](QWidget*, const QString&) { return exportPath; });
    }

    workbench::RuleExport& exports() { return window->leftoverCommands()->ruleExport(); }
    QByteArray sourceBytes() const
    {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QString source;
    QString exportPath;
};

TEST_F(RuleExportTest, EncodedFormHasSixLinesPerRowAfterTheFirst)
{
    control<QPushButton>("Command9")->click();
    QFile file(exportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QList<QByteArray> lines = bytes.split('\n');
    // The file ends in a newline, so splitting leaves one empty last piece.
    ASSERT_EQ(lines.takeLast(), QByteArray());
    // There are 12 lines: 2 data rows of 6 columns each, with the header row skipped.
    ASSERT_EQ(lines.size(), 12);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith('\r'));

    // Empty cells give empty lines, one message each; the others are as long as their codes.
    testsupport::ScriptedMessageBoxes messages;
    Module1 module1(messages);
    const QStringList plain{QStringLiteral("钢笔"), "12", "1.5", "", QStringLiteral("A中"), "True",
                            QStringLiteral("纸"), "-3", "", "", "", "end"};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QString expected = plain[i].isEmpty() ? QString() : module1.TextToCodes(plain[i]);
        // The 1 removed from each line is its trailing '\r'.
        EXPECT_EQ(lines[i].size() - 1, expected.size());  // every code character is a single byte
    }
    // Each of the four empty cells shows one message through the window's services.
    EXPECT_EQ(services.messages.texts(), QStringList(4, QStringLiteral("字符串不能为空 ")));
}

TEST_F(RuleExportTest, PlainFormReadsBackInTheAnsiCodePage)
{
    workbench::RuleExport plain(services.services(), nullptr, {7, false});
    plain.setSaveDialog([this](QWidget*, const QString&) { return exportPath; });
    // The export runs directly, without the window's button.
    EXPECT_TRUE(plain.run({source}));

    QProcess python;
    // Python decodes the file as GBK and re-encodes it as UTF-8.
    const char* decode = "import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read().decode('gbk').encode())";
    python.start("/usr/bin/python3", {"-c", decode, exportPath});
    ASSERT_TRUE(python.waitForFinished(60000));
    // Empty cells still write empty CRLF lines, but this form shows no message for them.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
              QStringLiteral("钢笔\r\n12\r\n1.5\r\n\r\nA中\r\nTrue\r\n纸\r\n-3\r\n\r\n\r\n\r\nend\r\n"));
    EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(RuleExportTest, NeverWritesOverASourceAndReportsAFailureToWrite)
{
    const QByteArray before = sourceBytes();
    // The save dialog now answers with the source workbook's own path.
    exportPath = source;
    control<QPushButton>("Command9")->click();
    // The source bytes are unchanged, and the one message names the source.
    EXPECT_EQ(sourceBytes(), before);
    ASSERT_EQ(services.messages.shown.size(), 1u);
    EXPECT_TRUE(services.messages.texts().front().contains(source));

    services.messages.shown.clear();
    exportPath = folder.filePath("missing/folder/rules.txt");
    control<QPushButton>("Command9")->click();
    EXPECT_FALSE(QFile::exists(exportPath));
    // After the messages of the empty cells, the failure.
    ASSERT_EQ(services.messages.shown.size(), 5u);
    EXPECT_TRUE(services.messages.texts().back().startsWith(QStringLiteral("规则文件保存失败")));
    EXPECT_TRUE(services.messages.texts().back().contains(exportPath));

    services.messages.shown.clear();
    // An empty path from the dialog means cancel. No message at all follows, not even for empty
    // cells, so the cancel is handled before any encoding.
    exportPath.clear();  // cancelled
    control<QPushButton>("Command9")->click();
    EXPECT_TRUE(services.messages.shown.empty());
}
