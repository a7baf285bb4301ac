// Merges of office files made by another program (openpyxl, xlwt), run through the headless driver
// as a user would, and read back by an independent reader. Skipped where the Python modules are
// missing.
#include "MergeTestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using mergetest::mergeRun;
using mergetest::ToolRun;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString script(const char* name)
{
    return qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/" + name;
}

bool pythonHas(const QString& modules)
{
    QProcess p;
    p.start(kPython, {"-c", "import " + modules});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first sheet of a result as the independent reader sees it.
struct Dump {
    QStringList sheets;
    QStringList merged;
    QJsonObject cells;
    bool ok = false;
    QString error;

    QJsonObject cell(const QString& ref) const { return cells.value(ref).toObject(); }
    QString text(const QString& ref) const { return cell(ref).value("v").toVariant().toString(); }
    // Column A top to bottom, up to the last row with anything in it.
    QStringList columnA() const
    {
        int last = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (!it.value().toObject().value("v").isNull() && it.key().startsWith('A'))
                last = std::max(last, it.key().mid(1).toInt());
        QStringList column;
        for (int r = 1; r <= last; ++r)
            column << text("A" + QString::number(r));
        return column;
    }
};

Dump dump(const QString& path)
{
    Dump d;
    QProcess p;
    p.start(kPython, {script("dump_workbook.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        d.error = QString::fromUtf8(p.readAllStandardError());
        return d;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue v : root.value("sheets").toArray())
        d.sheets << v.toString();
    for (const QJsonValue v : root.value("merged").toArray())
        d.merged << v.toString();
    d.cells = root.value("cells").toObject();
    d.ok = true;
    return d;
}

// The number of rows of the first sheet as the independent reader counts them; -1 on failure.
int rowCount(const QString& path)
{
    QProcess p;
    p.start(kPython, {script("dump_workbook.py"), "--rows", path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toInt();
}

QStringList rowsOf(const QString& tag, int sheet, const char* who, int from, int to)
{
    QStringList rows;
    for (int r = from; r <= to; ++r)
        rows << QString("%1%2-%3%4").arg(tag).arg(sheet).arg(QString::fromUtf8(who)).arg(r);
    return rows;
}

class OfficeFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_ready = pythonHas("openpyxl, xlwt, xlrd");
        if (!s_ready)
            return;
        QProcess p;
        p.start(kPython, {script("make_office_files.py"), s_dir->filePath("src")});
        s_ready = p.waitForFinished(300000) && p.exitCode() == 0;
        if (!s_ready)
            s_problem = QString::fromUtf8(p.readAllStandardError());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_ready && s_problem.isEmpty())
            GTEST_SKIP() << "python3 with openpyxl, xlwt and xlrd is not installed";
        ASSERT_TRUE(s_ready) << s_problem.toStdString();
        // Every test keeps a fingerprint of every source and checks it at the end.
        for (const QFileInfo& f : QDir(src("")).entryInfoList(QDir::Files))
            m_before[f.absoluteFilePath()] = fingerprint(f.absoluteFilePath());
    }
    void TearDown() override
    {
        for (const auto& [path, print] : m_before)
            EXPECT_EQ(fingerprint(path), print) << "source changed: " << path.toStdString();
    }

    static QString src(const QString& name) { return s_dir->filePath("src/" + name); }
    QString work() const { return m_work.path(); }
    ToolRun run(QStringList args, const QStringList& files)
    {
        args.prepend("fuzzy");
        args.prepend("--mode");
        args << "--work" << work() << files;
        ToolRun r = mergeRun(args);
        if (!r.out.isEmpty() && r.out.last().startsWith("result: "))
            r.out.removeLast();  // the checks here look at the report lines alone
        return r;
    }
    static QString ok(const QString& path) { return path + "--------合并OK"; }
    static QString failed(const QString& path) { return path + "--------不成功，需重新合并"; }

private:
    static QByteArray fingerprint(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        return hash + QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_ready = false;
    static inline QString s_problem;
    QTemporaryDir m_work;
    std::map<QString, QByteArray> m_before;
};

// Mixed sources with a damaged and a missing file among them; everything pasted with its formats.
TEST_F(OfficeFiles, PasteAllKeepsEveryCellAndItsFormats)
{
    const QString a = src("a.xlsx"), x = src("x.xls"), damaged = src("damaged.xlsx"), missing = src("missing.xls"),
                  b = src("b.xlsx");
    const ToolRun r = run({"--header", "1", "--footer", "1"}, {a, x, damaged, missing, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{ok(a), ok(x), failed(damaged), failed(missing), ok(b)}));
    ASSERT_TRUE(r.result.endsWith(".xlsx"));

    const Dump d = dump(r.result);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.sheets, QStringList{"合并表"});
    // a keeps its header and loses its total; x loses both; b's sheets lose their headers and
    // only its last sheet keeps its total.
    QStringList expected{"姓名"};
    expected << rowsOf("A", 1, "张三", 2, 6) << rowsOf("X", 1, "李四", 1, 5) << rowsOf("B", 1, "张三", 2, 5)
             << rowsOf("B", 2, "张三", 2, 5) << rowsOf("B", 3, "张三", 2, 5) << "合计";
    EXPECT_EQ(d.columnA(), expected);

    for (const char* ref : {"A1", "B1", "C1", "D1"}) {
        EXPECT_TRUE(d.cell(ref).value("bold").toBool()) << ref;
        EXPECT_TRUE(d.cell(ref).value("fill").toBool()) << ref;
        EXPECT_TRUE(d.cell(ref).value("border").toBool()) << ref;
    }
    struct Expect {
        const char* ref;
        QVariant value;
        const char* format;
        const char* formula;
    };
    for (const Expect& e : {Expect{"B2", "2024-01-02", "yyyy-mm-dd", nullptr}, Expect{"C3", 4.5, "0.00", nullptr},
                            Expect{"D3", 9, "General", "=C3*2"}, Expect{"B7", "2024-01-01", "yyyy-mm-dd", nullptr},
                            Expect{"C8", 5, "0.00", nullptr}, Expect{"D12", 6, "General", "=C12*2"},
                            Expect{"C24", 21, "General", "=SUM(C20:C23)"}}) {
        const QJsonObject c = d.cell(e.ref);
        EXPECT_EQ(c.value("v").toVariant().toString(), e.value.toString()) << e.ref;
        EXPECT_EQ(c.value("fmt").toString(), e.format) << e.ref;
        EXPECT_EQ(c.value("formula").toString(), e.formula ? e.formula : "") << e.ref;
        EXPECT_FALSE(c.value("bold").toBool()) << e.ref;
    }
    EXPECT_EQ(d.merged, QStringList{"A24:B24"});
}

// Only .xls sources: the result is an .xls file that a strict reader accepts, formats included.
TEST_F(OfficeFiles, XlsSourcesGiveAnXlsResult)
{
    const QString x = src("x.xls"), y = src("y.xls");
    const ToolRun r = run({"--header", "1"}, {x, y});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.result.endsWith(".xls"));
    const Dump d = dump(r.result);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    QStringList expected{"姓名"};
    expected << rowsOf("X", 1, "李四", 1, 5) << "合计";
    for (int s = 1; s <= 3; ++s)
        expected << rowsOf("Y", s, "李四", 1, 3) << "合计";
    EXPECT_EQ(d.columnA(), expected);
    EXPECT_TRUE(d.cell("A1").value("bold").toBool());
    EXPECT_TRUE(d.cell("B1").value("fill").toBool());
    EXPECT_TRUE(d.cell("C1").value("border").toBool());
    EXPECT_EQ(d.text("B9"), "2024-01-02");  // Y sheet 1, second row
    EXPECT_EQ(d.cell("C9").value("fmt").toString(), "0.00");
    EXPECT_EQ(d.merged, (QStringList{"A11:B11", "A15:B15", "A19:B19", "A7:B7"}));
}

// Values only: formulas arrive as their cached values, dates stay dates, fonts and fills stay out.
// Part mode with positions 1 and 3 of a three-sheet source.
TEST_F(OfficeFiles, ValuesOnlyInPartMode)
{
    const QString b = src("b.xlsx"), a = src("a.xlsx");
    const ToolRun r = run({"--values-only", "--positions", "1,3", "--header", "1", "--footer", "1"}, {b, a});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const Dump d = dump(r.result);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    QStringList expected{"姓名"};
    expected << rowsOf("B", 1, "张三", 2, 5) << rowsOf("B", 3, "张三", 2, 5) << rowsOf("A", 1, "张三", 2, 6);
    EXPECT_EQ(d.columnA(), expected);
    EXPECT_FALSE(d.cell("A1").value("bold").toBool());
    EXPECT_FALSE(d.cell("A1").value("fill").toBool());
    EXPECT_EQ(d.text("B6"), "2024-03-02");
    EXPECT_EQ(d.cell("B6").value("fmt").toString(), "yyyy-mm-dd");
    EXPECT_EQ(d.text("D14"), "18");
    EXPECT_TRUE(d.cell("D14").value("formula").isNull());
    EXPECT_TRUE(d.merged.isEmpty());
}

// A title merged wider than the filled columns stays whole in the first block.
TEST_F(OfficeFiles, MergedTitleWiderThanTheDataSurvives)
{
    const ToolRun r = run({"--header", "2", "--footer", "1"}, {src("t1.xlsx"), src("t2.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const Dump d = dump(r.result);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.columnA(), (QStringList{"年度报表", "名称", "t1-3", "t1-4", "t1-5", "t2-3", "t2-4", "t2-5", "制表人"}));
    EXPECT_EQ(d.merged, (QStringList{"A1:D1", "A9:B9"}));
}

TEST_F(OfficeFiles, RemovingEmptyRowsKeepsDataRightOfColumnJ)
{
    const QString g = src("gappy.xlsx");
    for (const bool remove : {false, true}) {
        QStringList args;
        if (remove)
            args << "--remove-empty-rows";
        const ToolRun r = run(args, {g, g});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const Dump d = dump(r.result);
        ASSERT_TRUE(d.ok) << d.error.toStdString();
        const QStringList one = remove ? QStringList{"标题", "1", "2", "", "末行"}
                                       : QStringList{"标题", "1", "", "2", "", "", "", "末行"};
        EXPECT_EQ(d.columnA(), one + one) << remove;
        const QString far = remove ? "L4" : "L6";
        EXPECT_EQ(d.text(far), "最右") << remove;
    }
}

// A source that cannot be read, or whose block does not fit below what the .xls result holds,
// gets the failure line and adds nothing; the rows around it still merge.
TEST_F(OfficeFiles, SourcesThatCannotGoInAreReported)
{
    struct Case {
        const char* name;
        QStringList files;
        std::vector<bool> okRows;
        int resultRows;
    };
    const Case cases[] = {
        {"password", {src("a.xlsx"), src("locked.xls"), src("a.xlsx")}, {true, false, true}, 14},
        {"grid full", {src("tall1.xls"), src("tall2.xls"), src("x.xls")}, {true, false, true}, 65007},
    };
    for (const Case& c : cases) {
        const ToolRun r = run({}, c.files);
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err.toStdString();
        QStringList expected;
        for (std::size_t i = 0; i < c.okRows.size(); ++i)
            expected << (c.okRows[i] ? ok(c.files[int(i)]) : failed(c.files[int(i)]));
        EXPECT_EQ(r.out, expected) << c.name;
        EXPECT_EQ(rowCount(r.result), c.resultRows) << c.name;
    }
}

// Results already in the work folder are never replaced, also when runs start at the same moment.
TEST_F(OfficeFiles, ExistingResultsAreNeverReplaced)
{
    const QString temp = work() + "/TEMP/";
    QDir().mkpath(temp);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 4; ++s) {
        const QString name = temp + "VQOSKEL" + now.addSecs(s).toString("ddMMHHss") + ".xlsx";
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier result");
        taken << name;
    }

    std::vector<std::unique_ptr<QProcess>> runs;
    for (int k = 0; k < 3; ++k) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(qEnvironmentVariable("MERGER_BIN_DIR") + "/merge-run",
                           {"--mode", "fuzzy", "--work", work(), src("a.xlsx")});
    }
    QStringList results;
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        results << lines.last().mid(8);
    }
    results.removeDuplicates();
    EXPECT_EQ(results.size(), 3);
    for (const QString& name : taken) {
        EXPECT_FALSE(results.contains(name));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier result");
    }
}

} // namespace
