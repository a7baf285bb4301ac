// Notes of openpyxl-written sources through the headless driver, read back by openpyxl and a
// plain XML parser. Skipped where openpyxl is missing.
#include "PythonFixtureSuite.h"

#include <QStandardPaths>

namespace {

// Every note of the result as "sheet!cell author|text", in sheet order.
QStringList notes(const QString& path, QString* error)
{
    QStringList out;
    for (const QJsonValue& v : mergetest::scriptJson("dump_notes.py", path, error)) {
        const QJsonArray a = v.toArray();
        out << a[0].toString() + "!" + a[1].toString() + " " + a[2].toString() + "|" + a[3].toString();
    }
    return out;
}

// The notes gnumeric shows, as "cell author|text", sorted; `missing` when it is not installed.
QStringList gnumericNotes(const QString& path, bool* missing, QString* error)
{
    *missing = QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty();
    QStringList out;
    if (*missing)
        return out;
    for (const QJsonValue& v : mergetest::scriptJson("gnumeric_notes.py", path, error)) {
        const QJsonArray a = v.toArray();
        out << a[0].toString() + " " + a[1].toString() + "|" + a[2].toString();
    }
    out.sort();
    return out;
}

class CommentFiles : public mergetest::PythonFixtureSuite<CommentFiles> {
public:
    static constexpr const char* kScript = "make_comment_files.py";
    static constexpr const char* kModules = "openpyxl";
};

// A full paste carries each block's notes onto the cells the block landed on, rich text as plain
// text; a values-only paste carries none, nor do the values a sum adds; a damaged or missing
// comments part costs only its notes.
TEST_F(CommentFiles, PasteCarriesNotesWithTheBlock)
{
    const QString sheet = QStringLiteral("合并表");
    const QString rich = QStringLiteral("李雷|Ann: rich");
    const auto at = [&](const QString& cell, const QString& note) { return sheet + "!" + cell + " " + note; };
    struct Case {
        const char* name;
        QStringList args;
        QStringList files;
        QStringList expected;
        QStringList cells;  // column A of the result, in order, where the case checks it
    };
    const QStringList fuzzy{"--mode", "fuzzy", "--header", "0"};
    const Case cases[] = {
        {"full paste",
         fuzzy,
         {"notes1.xlsx", "notes2.xlsx"},
         {at("A2", "Ann|note & <1>\nsecond line"), at("B3", rich), at("A5", "Ann|note & <2>\nsecond line"),
          at("B6", rich)},
         {}},
        {"values only", fuzzy + QStringList{"--values-only"}, {"notes1.xlsx", "notes2.xlsx"}, {}, {}},
        // The first book's sheet is copied whole, the others' values are added onto it.
        {"sum",
         {"--mode", "sum", "--sum-sheet", "S"},
         {"notes1.xlsx", "notes2.xlsx"},
         {"S!A2 Ann|note & <1>\nsecond line", "S!B3 " + rich},
         {}},
        {"damaged and missing parts",
         fuzzy,
         {"notes1.xlsx", "damaged.xlsx", "missing.xlsx", "notes2.xlsx"},
         {at("A2", "Ann|note & <1>\nsecond line"), at("B3", rich), at("A11", "Ann|note & <2>\nsecond line"),
          at("B12", rich)},
         {"head1", "v1", "", "head1", "v1", "", "head1", "v1", "", "head2", "v2", ""}},
    };
    for (const Case& c : cases) {
        QTemporaryDir work;
        QStringList files;
        for (const QString& f : c.files)
            files << src(f);
        const mergetest::ToolRun r = mergetest::mergeRun(c.args + QStringList{"--work", work.path()} + files);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(r.out.contains(f + "--------合并OK")) << c.name << ": " << r.out.join('\n').toStdString();
        QString error;
        const QStringList got = notes(r.result, &error);
        EXPECT_EQ(got, c.expected) << c.name << ": " << error.toStdString();
        // gnumeric shows the same notes.
        QStringList want;
        for (const QString& n : got)
            want << n.section('!', 1);
        want.sort();
        bool noGnumeric = false;
        const QStringList shown = gnumericNotes(r.result, &noGnumeric, &error);
        if (!noGnumeric) {
            EXPECT_EQ(shown, want) << c.name << ": " << error.toStdString();
        }
        if (!c.cells.isEmpty()) {
            const auto read = mergetest::readBook(r.result);
            ASSERT_TRUE(read && read->book) << c.name;
            std::vector<std::string> want;
            for (const QString& s : c.cells)
                want.push_back(s.toStdString());
            EXPECT_EQ(mergetest::columnTexts(read->book->sheet(0)), want) << c.name;
        }
    }
}

// A whole-sheet copy carries every note of the sheet where it was.
TEST_F(CommentFiles, SheetInsertCarriesEveryNote)
{
    QTemporaryDir work, out;
    const mergetest::ToolRun r = mergetest::mergeRun({"--mode", "insert", "--output", out.path(), "--work", work.path(),
                                                      src("notes1.xlsx"), src("damaged.xlsx"), src("notes2.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString error;
    const QStringList got = notes(r.result, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(got.size(), 4) << got.join('\n').toStdString();
    EXPECT_TRUE(got[0].endsWith("!A2 Ann|note & <1>\nsecond line")) << got[0].toStdString();
    EXPECT_TRUE(got[1].endsWith(QStringLiteral("!B3 李雷|Ann: rich"))) << got[1].toStdString();
    EXPECT_TRUE(got[2].endsWith("!A2 Ann|note & <2>\nsecond line")) << got[2].toStdString();
    EXPECT_TRUE(got[3].endsWith(QStringLiteral("!B3 李雷|Ann: rich"))) << got[3].toStdString();
    EXPECT_NE(got[0].section('!', 0, 0), got[2].section('!', 0, 0));
}

} // namespace
