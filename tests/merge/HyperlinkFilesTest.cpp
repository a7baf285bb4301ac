// Hyperlinks of openpyxl-written sources through the headless driver, read back by openpyxl.
// Skipped where openpyxl is missing.
#include "PythonFixtureSuite.h"

namespace {

// Every link of the result as "sheet!cell target|location|tooltip|display", in sheet order.
QStringList links(const QString& path, QString* error)
{
    QStringList out;
    for (const QJsonValue& v : mergetest::scriptJson("dump_links.py", path, error)) {
        const QJsonArray a = v.toArray();
        out << a[0].toString() + "!" + a[1].toString() + " " + a[2].toString() + "|" + a[3].toString() + "|"
                + a[4].toString() + "|" + a[5].toString();
    }
    return out;
}

class HyperlinkFiles : public mergetest::PythonFixtureSuite<HyperlinkFiles> {
public:
    static constexpr const char* kScript = "make_link_files.py";
    static constexpr const char* kModules = "openpyxl";
};

// A full paste carries each block's links onto the cells the block landed on; a values-only
// paste carries none; a broken link costs only itself.
TEST_F(HyperlinkFiles, PasteCarriesLinksWithTheBlock)
{
    const QString sheet = QStringLiteral("合并表");
    const QStringList both{
        sheet + "!A2 https://example.com/q?n=1&x=<y>||tip & 1|",
        sheet + "!B3 |'S'!A1||go1",
        sheet + "!A5 https://example.com/q?n=2&x=<y>||tip & 2|",
        sheet + "!B6 |'S'!A2||go2",
    };
    struct Case {
        const char* name;
        QStringList args;
        QStringList files;
        QStringList expected;
    };
    const Case cases[] = {
        {"full paste", {}, {"links1.xlsx", "links2.xlsx"}, both},
        {"values only", {"--values-only"}, {"links1.xlsx", "links2.xlsx"}, {}},
        {"broken links", {}, {"broken.xlsx"}, {both[0], both[1]}},
    };
    for (const Case& c : cases) {
        QTemporaryDir work;
        QStringList files;
        for (const QString& f : c.files)
            files << src(f);
        const mergetest::ToolRun r =
            mergetest::mergeRun(QStringList{"--mode", "fuzzy", "--header", "0"} + c.args + QStringList{"--work", work.path()} + files);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(r.out.contains(f + "--------合并OK")) << c.name << ": " << r.out.join('\n').toStdString();
        QString error;
        EXPECT_EQ(links(r.result, &error), c.expected) << c.name << ": " << error.toStdString();
    }
}

// A whole-sheet copy carries every link of the sheet.
TEST_F(HyperlinkFiles, SheetInsertCarriesEveryLink)
{
    QTemporaryDir work, out;
    const mergetest::ToolRun r = mergetest::mergeRun(
        {"--mode", "insert", "--output", out.path(), "--work", work.path(), src("links1.xlsx"), src("links2.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString error;
    const QStringList got = links(r.result, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(got.size(), 4) << got.join('\n').toStdString();
    EXPECT_TRUE(got[0].endsWith("!A2 https://example.com/q?n=1&x=<y>||tip & 1|")) << got[0].toStdString();
    EXPECT_TRUE(got[1].endsWith("!B3 |'S'!A1||go1")) << got[1].toStdString();
    EXPECT_TRUE(got[2].endsWith("!A2 https://example.com/q?n=2&x=<y>||tip & 2|")) << got[2].toStdString();
    EXPECT_TRUE(got[3].endsWith("!B3 |'S'!A2||go2")) << got[3].toStdString();
}

} // namespace
