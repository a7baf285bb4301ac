// Hostile and damaged sources between good ones, merged by the headless driver into an .xls
// result: each bad source gets its failure line, formulas the result format cannot hold arrive as
// their values, and every good source's data arrives intact (read back by xlrd).
#include "MergeTestSupport.h"

#include "sheet/io/WorkbookIO.h"
#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/io/xls/XlsWriter.h"
#include "sheet/model/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mergetest;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path fsPath(const QString& p) { return std::filesystem::path(p.toStdString()); }

void writeBytes(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A two-sheet .xls whose stream `damage` changes first.
Bytes damagedXls(const std::function<void(Bytes&)>& damage)
{
    // The workbook is serialised to a bare workbook stream first and handed to `damage` before the
    // compound-file wrapper is built, so the container stays well formed and only the records
    // inside it are bad.
    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xls);
    book.appendSheet("S1").setString(0, 0, "bad1");
    book.appendSheet("S2").setString(0, 0, "bad2");
    Bytes stream = sheet::io::xls::XlsWriter(book).workbookStream();
    damage(stream);
    sheet::io::cfb::CompoundFileWriter file;
    file.addStream("Workbook", stream);
    return file.build();
}

// Walks the stream record by record and returns the offset of the nth record with this id, or
// SIZE_MAX when there are fewer. `nth` counts down only on matching ids, because of the `&&`: with
// nth = 1 the first match tests 1 == 0, leaves nth at 0, and the second match returns.
std::size_t recordAt(const Bytes& s, std::uint16_t id, int nth = 0)
{
    sheet::io::xls::BiffRecordReader r(s.data(), s.size());
    while (r.next())
        if (r.id() == id && nth-- == 0)
            return r.offset();
    return SIZE_MAX;
}

// Prints column A of the first sheet through xlrd, with floats in %g, so a stored 4000.0 reads
// "4000". A missing python3 or xlrd, a failure or a run past 60 s gives an empty list, which the
// caller treats as no oracle.
QStringList xlrdColumnA(const QString& path)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys, xlrd\n"
                        "ws = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                        "for r in range(ws.nrows):\n"
                        "    v = ws.cell_value(r, 0)\n"
                        "    print('%g' % v if isinstance(v, float) else v)\n",
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    // Empty lines are dropped, so blank cells do not appear in the list.
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(HostileSources, FailOnTheirOwnWhileTheGoodOnesMerge)
{
    Sandbox box;
    QStringList sources;
    // Each good source is a two-row labelled sheet, appended in call order. The report lines are
    // later matched to `sources` by index, so the order of these calls is the order checked.
    const auto good = [&](const char* tag) {
        const QString path = box.source(QString("%1.xls").arg(tag));
        writeBook(path, {labelled("S1", tag, 2)});
        sources << path;
    };

    good("a");
    // Two sheets claiming one substream.
    const QString shared = box.source("shared.xls");
    writeBytes(shared, damagedXls([](Bytes& s) {
        // The +4 steps over the record header: a 2-byte id and the 2-byte length read at offset 2
        // below. The second matching record's first 32-bit body field is then overwritten with the
        // first's.
        const std::size_t first = recordAt(s, 0x0085, 0) + 4, second = recordAt(s, 0x0085, 1) + 4;
        sheet::io::le::set32(s.data() + second, sheet::io::le::get32(s.data() + first));
    }));
    sources << shared;
    good("b");
    // Encrypted with a method and password it cannot open (XOR obfuscation).
    const QString locked = box.source("locked.xls");
    writeBytes(locked, damagedXls([](Bytes& s) {
        const std::uint8_t filePass[] = {0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56};
        // The end of the first record: 4 header bytes plus its length. The extra record is
        // inserted right there.
        const std::size_t afterBof = 4 + sheet::io::le::get16(s.data() + 2);
        s.insert(s.begin() + std::ptrdiff_t(afterBof), std::begin(filePass), std::end(filePass));
        // The insertion moves every later byte by sizeof filePass (10 bytes). Both records of that
        // id are found again at their new offsets, and their 32-bit fields are raised by 10 so
        // they still lead where they did.
        for (int i = 0; i < 2; ++i) {
            const std::size_t at = recordAt(s, 0x0085, i) + 4;
            sheet::io::le::set32(s.data() + at, sheet::io::le::get32(s.data() + at) + sizeof filePass);
        }
    }));
    sources << locked;
    good("c");
    // Formulas nested and chained far beyond what an .xls formula holds, in an .xlsm (still short
    // enough for the .xlsx writer that makes the fixture).
    {
        sheet::SharedTables tables;
        sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
        sheet::Worksheet& ws = book.appendSheet("S1");
        sheet::Cell cached;
        cached.type = sheet::CellType::Number;
        cached.v.number = 7;
        // 4000 '(' and 4000 ')' around a 7; the cached result 7 is what a values reader should
        // see.
        ws.setFormula(0, 0, std::string(4000, '(') + "7" + std::string(4000, ')'), cached);
        std::string chain = "1";
        // "1" followed by 3999 "+1" makes 4000 terms, matching the cached 4000 set below.
        for (int i = 1; i < 4000; ++i)
            chain += "+1";
        cached.v.number = 4000;
        ws.setFormula(1, 0, chain, cached);
        const QString deep = box.source("deep.xlsm");
        // Written under an .xlsx name and then renamed, so the source handed to the driver carries
        // the .xlsm extension.
        sheet::io::writeWorkbook(book, fsPath(box.source("deep.xlsx")));
        ASSERT_TRUE(QFile::rename(box.source("deep.xlsx"), deep));
        sources << deep;
    }
    good("d");

    // With zero header and footer rows nothing is cut, so both rows of each good source arrive.
    const ToolRun run = mergeRun(QStringList{"--mode", "fuzzy", "--header", "0", "--footer", "0", "--work",
                                             box.paths.workRoot} + sources);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One report line per source, in source order, plus the final "result: " line.
    ASSERT_EQ(run.out.size(), sources.size() + 1) << run.out.join('\n').toStdString();
    const QStringList failing = {shared, locked};
    for (int i = 0; i < sources.size(); ++i) {
        const QString expected = sources[i] + (failing.contains(sources[i]) ? "--------不成功，需重新合并" : "--------合并OK");
        EXPECT_EQ(run.out[i], expected);
    }
    ASSERT_TRUE(run.result.endsWith(".xls")) << run.result.toStdString();

    const std::vector<std::string> expected = {"a1", "a2", "b1", "b2", "c1", "c2", "7", "4000", "d1", "d2"};
    EXPECT_EQ(columnTexts(readBook(run.result)->book->sheet(0)), expected);
    const QStringList oracle = xlrdColumnA(run.result);
    // Skipped when xlrd could not be run. Otherwise only the last expected.size() lines of the
    // oracle's output are compared.
    if (!oracle.isEmpty()) {
        QStringList want;
        for (const auto& t : expected)
            want << QString::fromStdString(t);
        EXPECT_EQ(oracle.mid(oracle.size() - want.size()), want);
    }
}

} // namespace
