// Hyperlinks and notes in .xls files: read from files gnumeric wrote, written so that xlrd and
// gnumeric read them back, and damaged ones that cost only themselves.
#include "XlsTestSupport.h"

#include "sheet/io/cfb/CompoundFileReader.h"
#include "sheet/io/cfb/CompoundFileWriter.h"
#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/XlsIO.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace sheet;
using namespace sheet::io;
using namespace sheet::io::xls;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Backslashes are doubled and newlines become backslash-n, so each entry prints on one line and a
// real newline stays distinguishable from a literal backslash followed by n.
std::string esc(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

// A one-cell rectangle prints as a single address such as "A1"; any other prints both corners
// joined by a colon, as in "B2:C3".
std::string refText(const CellRect& r)
{
    std::string out = cellAddressText(r.firstRow, r.firstCol);
    if (r.lastRow != r.firstRow || r.lastCol != r.firstCol)
        out += ":" + cellAddressText(r.lastRow, r.lastCol);
    return out;
}

// The lines links_notes.py prints, for our model.
std::vector<std::string> linesOf(const Workbook& book, const std::string& prefix = {})
{
    std::vector<std::string> out;
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& ws = book.sheet(s);
        for (const Hyperlink& h : ws.hyperlinks())
            out.push_back(prefix + "link " + ws.name() + "!" + refText(h.rect) + " target=" + esc(h.target)
                          + "|location=" + esc(h.location) + "|tip=" + esc(h.tooltip));
        for (const Comment& c : ws.comments())
            out.push_back(prefix + "note " + ws.name() + "!" + cellAddressText(c.row, c.col) + " author=" + esc(c.author)
                          + "|text=" + esc(c.text));
    }
    // Sorting makes the listing independent of sheet, link and note order, so it can be compared
    // line by line with the script's output.
    std::sort(out.begin(), out.end());
    return out;
}

// Blank lines are dropped, so empty lines in the script's output never count as entries.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Every line ends in a newline; comparing joined strings makes a failure show both whole listings.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

bool haveOracles()
{
    return xlstest::pythonHas("openpyxl") && xlstest::pythonHas("xlrd");
}

// ref is one cell or a range with a colon; without a colon the last corner equals the first, so
// "A1" gives a one-cell rectangle. The addresses passed must parse, as the optional results are
// dereferenced.
Hyperlink link(const char* ref, std::string target, std::string location, std::string display = {}, std::string tip = {})
{
    const std::string text = ref;
    const auto colon = text.find(':');
    const auto first = parseCellAddress(text.substr(0, colon));
    const auto last = colon == std::string::npos ? first : parseCellAddress(text.substr(colon + 1));
    Hyperlink h;
    h.rect = CellRect{first->row, first->col, last->row, last->col};
    h.target = std::move(target);
    h.location = std::move(location);
    h.display = std::move(display);
    h.tooltip = std::move(tip);
    return h;
}

} // namespace

TEST(XlsLinksNotes, ReadFromFilesGnumericWrote)
{
    if (!haveOracles())
        GTEST_SKIP() << "python3-openpyxl or python3-xlrd missing";
    // Both fixtures the script can make, "make" and "make-biff7", go through the same reader;
    // status 3 from either skips the test because ssconvert is missing.
    for (const char* kind : {"make", "make-biff7"}) {
        xlstest::TempDir dir;
        const auto path = dir / "gnumeric.xls";
        const auto made = xlstest::runPython("links_notes.py", {kind, path.string()});
        if (made.status == 3)
            GTEST_SKIP() << "ssconvert missing";
        ASSERT_EQ(made.status, 0) << made.output;

        SharedTables tables;
        const auto book = readXls(path, tables);
        EXPECT_EQ(joined(linesOf(*book)), joined(splitLines(made.output))) << kind;
    }
}

TEST(XlsLinksNotes, WrittenLinksAndNotesReadByXlrdAndGnumeric)
{
    if (!haveOracles())
        GTEST_SKIP() << "python3-openpyxl or python3-xlrd missing";
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Data");
    // A sheet name with non-ASCII letters and a space, which the B2:C3 link reaches through a
    // quoted location.
    Worksheet& second = book.appendSheet("第二 表");
    second.setNumber(0, 0, 1);
    for (RowIndex r = 0; r < 8; ++r)
        ws.setString(r, 0, "cell " + std::to_string(r + 1));
    // The note gets over 6000 two-byte characters, more than a single BIFF8 record holds.
    std::string longNote = "长批注 ";
    for (int i = 0; i < 6000; ++i)
        longNote += "字";
    // Notes sit at the edges: row 10 of the last column, IV (IV10 below), and row index 65535, the
    // last BIFF8 row.
    ws.comments() = {
        Comment{0, 1, "Alice", "First note\nsecond line"},
        Comment{9, 255, "", "at the last column, no author"},
        Comment{65535, 0, "张三", longNote},
    };
    second.comments() = {Comment{0, 0, "Bob", "on the second sheet"}, Comment{4, 2, "Bob", ""}};
    // More notes than one block of shape ids holds.
    Worksheet& many = book.appendSheet("many");
    for (RowIndex r = 0; r < 1100; ++r)
        many.comments().push_back(Comment{r, 3, "M", "note " + std::to_string(r)});
    // The links cover a web address with a tip, an in-workbook range link, a mailto, relative file
    // paths, an address plus a mark in location, and a location alone.
    ws.hyperlinks() = {
        link("A1", "https://example.com/path?q=1&r=%20", "", "Example", "Open the example"),
        link("B2:C3", "", "'第二 表'!A1", "To the second sheet"),
        link("A3", "mailto:someone@example.com", "", "", "写信"),
        link("A4", "reports/报告.xlsx", ""),
        link("A5", "../up/other.xls", ""),
        link("A6", "https://example.com/page", "section", "Page with a mark"),
        link("A7", "", "Data!A1"),
    };

    xlstest::TempDir dir;
    const auto path = dir / "links.xls";
    writeXls(book, path);

    const auto dumped = xlstest::runPython("links_notes.py", {"dump", path.string()});
    if (dumped.status == 3)
        GTEST_SKIP() << "ssconvert missing";
    ASSERT_EQ(dumped.status, 0) << dumped.output;
    // A web address with a mark in it is written as one address (gnumeric splits it again).
    const std::vector<std::string> gnumeric = linesOf(book, "gnumeric ");
    Hyperlink& marked = ws.hyperlinks()[5];
    marked.target += "#" + marked.location;
    marked.location.clear();
    std::vector<std::string> expected = linesOf(book);
    expected.insert(expected.end(), gnumeric.begin(), gnumeric.end());
    std::vector<std::string> actual = splitLines(dumped.output);
    // gnumeric gives a note without author some other note's author.
    for (auto* lines : {&expected, &actual})
        for (std::string& line : *lines)
            if (line.rfind("gnumeric note Data!IV10 author=", 0) == 0)
                line = "gnumeric note Data!IV10 author=?" + line.substr(line.find('|'));
    EXPECT_EQ(joined(actual), joined(expected));

    // Our own reader gets the display texts back too.
    SharedTables again;
    // A fresh SharedTables keeps this read apart from the tables the written book used.
    const auto back = readXls(path, again);
    ASSERT_EQ(back->sheet(0).hyperlinks().size(), ws.hyperlinks().size());
    // Display texts are compared one by one because linesOf leaves them out.
    for (std::size_t i = 0; i < ws.hyperlinks().size(); ++i)
        EXPECT_EQ(back->sheet(0).hyperlinks()[i].display, ws.hyperlinks()[i].display) << i;
    // The book now holds the joined form of the marked link, so this also checks that our reader
    // returns address and mark as one target with an empty location.
    EXPECT_EQ(joined(linesOf(*back)), joined(linesOf(book)));
}

namespace {

// One BIFF record: its id and its payload without the four-byte header.
struct Record {
    std::uint16_t id;
    Bytes data;
};

std::vector<Record> records(const Bytes& stream)
{
    std::vector<Record> out;
    // Each record is a little-endian 16-bit id and 16-bit length followed by that many bytes; the
    // loop stops once fewer than four bytes remain.
    for (std::size_t pos = 0; pos + 4 <= stream.size();) {
        const std::uint16_t length = le::get16(stream.data() + pos + 2);
        out.push_back({le::get16(stream.data() + pos), Bytes(stream.begin() + pos + 4, stream.begin() + pos + 4 + length)});
        pos += 4 + length;
    }
    return out;
}

// The workbook stream again, with each record's length recounted. Only the last sheet may
// change length: nothing after it has a stream offset.
Bytes stream(const std::vector<Record>& recs)
{
    // Lengths are recomputed from each payload's size, so damage that shortens a record still
    // leaves the following records correctly framed.
    Bytes out;
    for (const Record& r : recs) {
        le::put16(out, r.id);
        le::put16(out, std::uint16_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// Writes `book`, damages the second of its three `id` records and reads the file again;
// null (with a test failure) when the whole workbook is refused.
std::unique_ptr<Workbook> readDamaged(const Workbook& book, std::uint16_t id, const std::function<void(Bytes&)>& damage,
                                      SharedTables& tables, const std::string& what)
{
    xlstest::TempDir dir;
    writeXls(book, dir / "good.xls");
    std::vector<Record> recs = records(cfb::CompoundFileReader::open(dir / "good.xls").readStream("Workbook"));
    // Every record with this id is counted and only the second, the middle of three, is damaged;
    // the check below fails when the book yields a count other than three, since then the damaged
    // record is not the middle one.
    int seen = 0;
    for (Record& r : recs)
        if (r.id == id && ++seen == 2)
            damage(r.data);
    EXPECT_EQ(seen, 3) << what;
    cfb::CompoundFileWriter file;
    file.addStream("Workbook", stream(recs));
    xlstest::writeFile(dir / "damaged.xls", file.build());
    // A refusal is reported as a failure but returns null, so the caller skips its checks and goes
    // on with the next case.
    try {
        return readXls(dir / "damaged.xls", tables);
    } catch (const SheetError& e) {
        ADD_FAILURE() << what << ": " << e.what();
        return nullptr;
    }
}

} // namespace

TEST(XlsLinksNotes, DamagedLinkCostsOnlyItself)
{
    // Offsets inside the middle link's HLINK data: range (8), class (16), version, flags, then
    // the display text's count at 32, the address's class at 50 and its byte count at 66.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Each case breaks one thing in the middle link: counts pointing past the record, an unknown
    // address class, truncation, or a reversed or out-of-grid range.
    const Case cases[] = {
        {"display count beyond the record", [](Bytes& d) { le::set32(d.data() + 32, 0x7FFFFFF0); }},
        {"display count of one character too many", [](Bytes& d) { le::set32(d.data() + 32, 10); }},
        {"address byte count beyond the record", [](Bytes& d) { le::set32(d.data() + 66, 0x10000); }},
        {"address of an unknown kind", [](Bytes& d) { d[50] ^= 0xFF; }},
        {"record cut inside the flags", [](Bytes& d) { d.resize(30); }},
        {"record cut inside the address", [](Bytes& d) { d.resize(80); }},
        {"range upside down", [](Bytes& d) { le::set16(d.data(), 9); }},
        {"range past the last column", [](Bytes& d) { le::set16(d.data() + 4, 300); }},
    };
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Data");
    for (RowIndex r = 0; r < 3; ++r)
        ws.setString(r, 0, "cell " + std::to_string(r + 1));
    ws.hyperlinks() = {
        link("A1", "https://example.com/first", "", "", "first tip"),
        link("A2", "https://example.com/middle", "", "middle"),
        link("A3", "", "Data!C3", "", "last tip"),
    };
    // Each case writes the book again and reads it with its own tables, so damage never carries
    // over between cases.
    for (const Case& c : cases) {
        SharedTables read;
        const auto back = readDamaged(book, rec::Hlink, c.damage, read, c.what);
        if (!back)
            continue;
        const Worksheet& sheet = back->sheet(0);
        // A3's text checks that the sheet's cells are still read despite the damaged record.
        EXPECT_EQ(sheet.stringOf(*sheet.cell(2, 0)), "cell 3") << c.what;
        // Only the middle link may be lost: the first and last keep their targets, locations and
        // tips.
        ASSERT_EQ(sheet.hyperlinks().size(), 2u) << c.what;
        EXPECT_EQ(sheet.hyperlinks()[0].target, "https://example.com/first") << c.what;
        EXPECT_EQ(sheet.hyperlinks()[0].tooltip, "first tip") << c.what;
        EXPECT_EQ(sheet.hyperlinks()[1].location, "Data!C3") << c.what;
        EXPECT_EQ(sheet.hyperlinks()[1].tooltip, "last tip") << c.what;
    }
}

TEST(XlsLinksNotes, DamagedNoteCostsOnlyItself)
{
    struct Case {
        const char* what;
        std::uint16_t id;  // the middle note's record to damage
        std::function<void(Bytes&)> damage;
        // kept says whether the middle note survives the damage, and author is what its author
        // must then be; only an author count past the record keeps the note, with an empty author.
        bool kept;
        const char* author;
    };
    const Case cases[] = {
        {"text count beyond its characters", rec::Txo, [](Bytes& d) { le::set16(d.data() + 10, 60); }, false, ""},
        {"text count beyond any note", rec::Txo, [](Bytes& d) { le::set16(d.data() + 10, 60000); }, false, ""},
        {"text box record cut before the count", rec::Txo, [](Bytes& d) { d.resize(8); }, false, ""},
        {"object record cut short", rec::Obj, [](Bytes& d) { d.resize(4); }, false, ""},
        {"note naming no object", rec::Note, [](Bytes& d) { le::set16(d.data() + 6, 77); }, false, ""},
        {"note cut before its object id", rec::Note, [](Bytes& d) { d.resize(4); }, false, ""},
        {"author count beyond the record", rec::Note, [](Bytes& d) { le::set16(d.data() + 8, 500); }, true, ""},
        {"note past the last column", rec::Note, [](Bytes& d) { le::set16(d.data() + 2, 256); }, false, ""},
    };
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Data");
    ws.setString(2, 0, "cell 3");
    // Three notes, so that readDamaged can find three records of the chosen id and damage the
    // middle note's; it checks that count itself.
    ws.comments() = {Comment{0, 0, "Ann", "first"}, Comment{1, 0, "Ben", "middle"}, Comment{2, 0, "Cy", "last"}};
    for (const Case& c : cases) {
        SharedTables read;
        const auto back = readDamaged(book, c.id, c.damage, read, c.what);
        if (!back)
            continue;
        // The first and last notes must always survive; the middle one is added only when the case
        // keeps it, then the list is sorted to match linesOf.
        std::vector<std::string> expected = {"note Data!A1 author=Ann|text=first", "note Data!A3 author=Cy|text=last"};
        if (c.kept)
            expected.push_back(std::string("note Data!A2 author=") + c.author + "|text=middle");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(joined(linesOf(*back)), joined(expected)) << c.what;
        EXPECT_EQ(back->sheet(0).stringOf(*back->sheet(0).cell(2, 0)), "cell 3") << c.what;
    }
}
