// Conditional formats and validations of openpyxl-written sources through the headless driver,
// read back by openpyxl (and every part by a plain XML parser). Skipped where openpyxl is missing.
#include "PythonFixtureSuite.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

struct Rules {
    QStringList formats;
    QStringList validations;
};

// One sorted line per rule of the result: "sheet!sqref type operator formulas look scale" and
// "sheet!sqref type operator formula1 formula2 errorTitle|error|prompt".
Rules rulesOf(const QString& path, QString* error)
{
    const QJsonObject o = mergetest::scriptJsonDocument("dump_rules.py", path, error).object();
    Rules out;
    for (const QJsonValue& v : o["formats"].toArray())
        out.formats << v.toString();
    for (const QJsonValue& v : o["validations"].toArray())
        out.validations << v.toString();
    return out;
}

class ConditionalFormatFiles : public mergetest::PythonFixtureSuite<ConditionalFormatFiles> {
public:
    static constexpr const char* kScript = "make_rule_files.py";
    static constexpr const char* kModules = "openpyxl";
};

// Each source's block lands four rows below the one before: its rules' ranges and relative
// formulas follow it; the same rule of consecutive blocks becomes one (except rules that weigh
// the whole range, like colour scales); a values-only merge carries none; rules that do not
// read cost only themselves; looks keep the colours their own file's theme and palette gave them,
// and a validation kept in the extension list's form is read like the others.
TEST_F(ConditionalFormatFiles, ChainCarriesRulesWithEachBlock)
{
    const QString s = QStringLiteral("合并表!");
    const QString scale = QStringLiteral(" colorScale    min,max:FFAA0000,FF00AA00");
    const QString whole = QStringLiteral(" whole between 1 10 Bad|1-10 only & <ok>|");
    const QString list = QStringLiteral(" list  \"a,b,c\"  ||");
    struct Case {
        const char* name;
        QStringList args;
        QStringList files;
        Rules expected;
    };
    const Case cases[] = {
        {"two blocks",
         {},
         {"rules1.xlsx", "rules2.xlsx"},
         {{s + "A1:A8 cellIs greaterThan 5 fill=FFFF0000 ", s + "A1:B4 expression  $B1>$A1 bold ",
           s + "A5:B8 expression  $B5>$A5 italic ", s + "B1:B4" + scale, s + "B5:B8" + scale},
          {s + "A1:A8" + whole, s + "B1:B4 custom  ISNUMBER(B1)  ||a number 1",
           s + "B5:B8 custom  ISNUMBER(B5)  ||a number 2\nor blank", s + "C1:C8" + list}}},
        {"values only", {"--values-only"}, {"rules1.xlsx", "rules2.xlsx"}, {}},
        {"damaged rules between good sources",
         {},
         {"rules1.xlsx", "broken.xlsx", "rules2.xlsx"},
         {{s + "A1:A12 cellIs greaterThan 5 fill=FFFF0000 ", s + "A1:B8 expression  $B1>$A1 bold ",
           s + "A9:B12 expression  $B9>$A9 italic ", s + "B1:B4" + scale, s + "B5:B8" + scale,
           s + "B9:B12" + scale, s + "C7 expression  C7=\"x\"  "},
          {s + "A1:A12" + whole, s + "B1:B8 custom  ISNUMBER(B1)  ||a number 1",
           s + "B9:B12 custom  ISNUMBER(B9)  ||a number 2\nor blank", s + "C1:C12" + list}}},
        {"looks in theme and palette colours",
         {},
         {"themed.xlsx"},
         {{s + "A1:A4 cellIs greaterThan 5 fill=FF4F81BD ", s + "A1:B4 expression  $B1>$A1 italiccolour=FFFF0000 ",
           s + "B1:B4" + scale},
          {s + "A1:A4" + whole, s + "B1:B4 custom  ISNUMBER(B1)  ||a number 2\nor blank", s + "C1:C4" + list}}},
    };
    for (const Case& c : cases) {
        QTemporaryDir work;
        QStringList files;
        for (const QString& f : c.files)
            files << src(f);
        const mergetest::ToolRun r = mergetest::mergeRun(QStringList{"--mode", "fuzzy", "--header", "0"} + c.args
                                                         + QStringList{"--work", work.path()} + files);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(r.out.contains(f + "--------合并OK")) << c.name << ": " << r.out.join('\n').toStdString();
        QString error;
        const Rules got = rulesOf(r.result, &error);
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(got.formats, c.expected.formats) << c.name;
        EXPECT_EQ(got.validations, c.expected.validations) << c.name;
    }
}

// A small source whose rules would copy one large look a thousand times is refused with its
// reason; the sources around it merge.
TEST_F(ConditionalFormatFiles, RulesCopyingOneLargeLookAreRefused)
{
    QTemporaryDir work;
    const mergetest::ToolRun r = mergetest::mergeRun({"--mode", "fuzzy", "--header", "0", "--work", work.path(),
                                                      src("rules1.xlsx"), src("looks.xlsx"), src("rules2.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = r.out.join('\n');
    EXPECT_TRUE(r.out.contains(src("rules1.xlsx") + "--------合并OK")) << out.toStdString();
    EXPECT_TRUE(r.out.contains(src("looks.xlsx") + "--------不成功，需重新合并")) << out.toStdString();
    EXPECT_TRUE(r.out.contains(src("rules2.xlsx") + "--------合并OK")) << out.toStdString();
    QString error;
    const Rules got = rulesOf(r.result, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(got.formats.contains(QStringLiteral("合并表!A5:B8 expression  $B5>$A5 italic "))) << got.formats.join('\n').toStdString();
}

// A whole-sheet copy carries every rule of the sheet as it was.
TEST_F(ConditionalFormatFiles, SheetInsertCarriesEveryRule)
{
    QTemporaryDir work, out;
    const mergetest::ToolRun r = mergetest::mergeRun(
        {"--mode", "insert", "--output", out.path(), "--work", work.path(), src("rules1.xlsx"), src("rules2.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString error;
    const Rules got = rulesOf(r.result, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList formats{
        "S (2)!A1:A4 cellIs greaterThan 5 fill=FFFF0000 ", "S (2)!A1:B4 expression  $B1>$A1 italic ",
        "S (2)!B1:B4 colorScale    min,max:FFAA0000,FF00AA00", "S!A1:A4 cellIs greaterThan 5 fill=FFFF0000 ",
        "S!A1:B4 expression  $B1>$A1 bold ", "S!B1:B4 colorScale    min,max:FFAA0000,FF00AA00"};
    const QStringList validations{
        "S (2)!A1:A4 whole between 1 10 Bad|1-10 only & <ok>|",
        "S (2)!B1:B4 custom  ISNUMBER(B1)  ||a number 2\nor blank",
        "S (2)!C1:C4 list  \"a,b,c\"  ||", "S!A1:A4 whole between 1 10 Bad|1-10 only & <ok>|",
        "S!B1:B4 custom  ISNUMBER(B1)  ||a number 1", "S!C1:C4 list  \"a,b,c\"  ||"};
    EXPECT_EQ(got.formats, formats);
    EXPECT_EQ(got.validations, validations);
}

} // namespace
