// Notes in .xlsx packages: the comments part read from hand-made packages (rich text, escapes,
// bad references, over-long texts, damaged or shared parts), and written back as a comments
// part and a VML drawing that a plain XML parser accepts.
#include "PythonOracle.h"
#include "TempDir.h"
#include "XlsxFixture.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::testing;

namespace {

// The only cell on each sheet, A1 = 7; notesOf expects it on every sheet, whatever happens to the
// notes.
constexpr const char* kCells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>";
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A sheet relationships part with one comments relationship, rId1, whose target is relative to the
// sheet's folder, xl/worksheets.
std::string sheetRels(const std::string& commentsTarget)
{
    return kHead
         + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
           "Target=\""
         + commentsTarget + "\"/></Relationships>";
}

// A comments part with the given author and comment elements inserted as they are.
std::string commentsPart(const std::string& authors, const std::string& list)
{
    return kHead + "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>" + authors
         + "</authors><commentList>" + list + "</commentList></comments>";
}

// Each sheet's notes as "Sheet!A1 author|text", and its A1 value, which a bad notes part must
// never cost.
std::vector<std::string> notesOf(const std::map<std::string, std::string>& members)
{
    // Packs the members, reads them with readXlsx and lists the notes sheet by sheet, in the order
    // each sheet holds them; an empty author leaves nothing before the bar.
    TempDir dir;
    XlsxFixture::write(dir / "book.xlsx", members);
    SharedTables tables;
    const auto book = io::xlsx::readXlsx(dir / "book.xlsx", tables);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < book->sheetCount(); ++i) {
        const Worksheet& ws = book->sheet(i);
        EXPECT_NE(ws.cell(0, 0), nullptr) << ws.name();
        for (const Comment& n : ws.comments())
            out.push_back(ws.name() + "!" + cellAddressText(n.row, n.col) + " " + n.author + "|" + n.text);
    }
    return out;
}

TEST(XlsxComments, ReadFromTheCommentsPart)
{
    // 40000 characters run past the 32767 a cell holds. Each astral character is two UTF-16 units,
    // so 16384 of them make 32768 units; the cut keeps 16383 whole characters, 65532 bytes, rather
    // than half of one.
    const std::string longText(40000, 'x');
    const std::string astral = "\xF0\x9F\x98\x80";  // two UTF-16 units
    std::string astralText;
    for (int i = 0; i < 16384; ++i)
        astralText += astral;
    struct Case {
        const char* name;
        std::string authors, list;
        std::vector<std::string> expected;
    };
    // Rich runs join into one text, the phonetic run is dropped and the _xHHHH_ escapes decode,
    // and the notes come back as A1 then B2 though the file gives B2 first. A ref off the grid
    // (XFE1, row 0), a missing ref or a range drops the note. An unknown or missing authorId keeps
    // the note with an empty author. A second note on a cell replaces the first, and authors are
    // cut to 255 characters.
    const Case cases[] = {
        {"rich runs, phonetic guide, escapes",
         "<author>Ann</author><author>李_x0041_</author>",
         "<comment ref=\"B2\" authorId=\"1\"><text><r><rPr><b/></rPr><t>Ann:</t></r><r><t xml:space=\"preserve\"> a_x000D_b"
         "</t></r><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></text></comment>"
         "<comment ref=\"A1\" authorId=\"0\"><text><t>plain &amp; &lt;x&gt;</t></text></comment>",
         {"S!A1 Ann|plain & <x>", "S!B2 李A|Ann: a\rb"}},
        {"bad references and authors",
         "<author>Ann</author>",
         "<comment ref=\"XFE1\" authorId=\"0\"><text><t>off the grid</t></text></comment>"
         "<comment ref=\"A0\" authorId=\"0\"><text><t>row 0</t></text></comment>"
         "<comment authorId=\"0\"><text><t>no cell</t></text></comment>"
         "<comment ref=\"A1:B2\" authorId=\"0\"><text><t>a range</t></text></comment>"
         "<comment ref=\"C3\" authorId=\"7\"><text><t>unknown author</t></text></comment>"
         "<comment ref=\"D4\"><text><t>no author</t></text></comment>",
         {"S!C3 |unknown author", "S!D4 |no author"}},
        {"one note a cell, the later one stands",
         "<author>Ann</author>",
         "<comment ref=\"A1\" authorId=\"0\"><text><t>first</t></text></comment>"
         "<comment ref=\"A1\" authorId=\"0\"><text><t>second</t></text></comment>",
         {"S!A1 Ann|second"}},
        {"texts cut to what a cell holds",
         "<author>" + std::string(300, 'a') + "</author>",
         "<comment ref=\"A1\" authorId=\"0\"><text><t>" + longText + "</t></text></comment>"
         "<comment ref=\"A2\" authorId=\"0\"><text><t>" + astralText + "</t></text></comment>",
         {"S!A1 " + std::string(255, 'a') + "|" + std::string(32767, 'x'),
          "S!A2 " + std::string(255, 'a') + "|" + astralText.substr(0, 16383 * 4)}},
    };
    // Each case hangs the comments part on sheet1: ../comments1.xml resolves from xl/worksheets to
    // xl/comments1.xml.
    for (const Case& c : cases) {
        auto members = XlsxFixture().sheet("S", kCells).members();
        members["xl/worksheets/_rels/sheet1.xml.rels"] = sheetRels("../comments1.xml");
        members["xl/comments1.xml"] = commentsPart(c.authors, c.list);
        EXPECT_EQ(notesOf(members), c.expected) << c.name;
    }
}

// A bad notes part, or bad relationships, cost the notes and nothing else; two sheets naming
// one part get its notes once.
TEST(XlsxComments, LocalDefectsCostOnlyTheNotes)
{
    const std::string good = commentsPart("<author>Ann</author>", "<comment ref=\"A1\" authorId=\"0\"><text><t>n</t></text></comment>");
    struct Case {
        const char* name;
        std::string rels, part;
        std::vector<std::string> expected;
    };
    // The damaged XML case loses its last 30 characters, so the root never closes. The missing
    // part case points at comments9.xml, which isn't in the package, and the damaged relationships
    // stop mid-element. With a shared part both sheets name comments1.xml, and only S, the first,
    // gets the note.
    const Case cases[] = {
        {"damaged XML", sheetRels("../comments1.xml"), good.substr(0, good.size() - 30), {}},
        {"missing part", sheetRels("../comments9.xml"), good, {}},
        {"damaged relationships", "<Relationships><Relationship", good, {}},
        {"shared part", sheetRels("../comments1.xml"), good, {"S!A1 Ann|n"}},
    };
    for (const Case& c : cases) {
        // Both sheets get the same relationships, so in every case two sheets point at one target.
        auto members = XlsxFixture().sheet("S", kCells).sheet("T", kCells).members();
        members["xl/worksheets/_rels/sheet1.xml.rels"] = c.rels;
        members["xl/worksheets/_rels/sheet2.xml.rels"] = c.rels;
        members["xl/comments1.xml"] = c.part;
        EXPECT_EQ(notesOf(members), c.expected) << c.name;
    }
}

// Written notes read back the same through our reader, and a plain XML parser accepts every
// part: texts that XML cannot carry are escaped, and note shape ids stay unique across sheets
// even past one id block.
TEST(XlsxComments, WrittenNotesParseAndReadBack)
{
    // Only the xml module is checked, though the script below also imports zipfile and re.
    if (!pythonHas("xml"))
        GTEST_SKIP() << "python3 is missing";
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& first = book.appendSheet("First");
    // Control characters that XML 1.0 can't carry, CR LF, a literal _x0041_ that must not be read
    // back as an escape, edge spaces and the XML specials: each text must come back exactly, and
    // so must the author with its control character.
    const std::vector<std::string> texts = {"ctrl \x01\x1F end", "cr\r\nlf", "literal _x0041_ stays", "  spaced  ",
                                            "&<>\"'", "\xEF\xBF\xBF"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        first.comments().push_back({RowIndex(i), 0, "a\x02uthor & co", texts[i]});
    // Row 2000000 lies past the 1048576 rows of .xlsx, so this note is expected to be dropped: the
    // read-back count is texts.size().
    first.comments().push_back({2000000, 0, "", "off the grid"});
    Worksheet& many = book.appendSheet("Many");
    // 2500 notes in the last column, 16383; at 1024 shape ids a block, they span more than two id
    // blocks.
    for (RowIndex r = 0; r < 2500; ++r)
        many.comments().push_back({r, 16383, "", "n" + std::to_string(r)});
    // None has a cell but no notes, so it gets no comments part or drawing, and the report lists
    // two of each.
    book.appendSheet("None").setNumber(0, 0, 1);

    TempDir dir;
    io::xlsx::writeXlsx(book, dir / "out.xlsx");
    SharedTables backTables;
    const auto back = io::xlsx::readXlsx(dir / "out.xlsx", backTables);
    ASSERT_EQ(back->sheet(0).comments().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back->sheet(0).comments()[i].text, texts[i]) << i;
        EXPECT_EQ(back->sheet(0).comments()[i].author, "a\x02uthor & co");
    }
    EXPECT_EQ(back->sheet(1).comments().size(), 2500u);
    EXPECT_EQ(back->sheet(1).comments()[2499].text, "n2499");

    // Every non-.bin member goes through minidom, so malformed XML makes the script fail. Shape
    // ids must be 2506 unique values (6 + 2500), the idmap blocks must be unique, and each id's
    // block, id // 1024, must be declared. The script then prints the comments and VML member
    // names.
    const std::string report = runPython(dir.path(), R"py(
import re, sys, zipfile, xml.dom.minidom
ids, blocks = [], []
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        doc = xml.dom.minidom.parseString(z.read(name)) if not name.endswith(".bin") else None
        if name.endswith(".vml"):
            for m in doc.getElementsByTagName("o:idmap"):
                blocks += [int(b) for b in m.getAttribute("data").split(",")]
            for s in doc.getElementsByTagName("v:shape"):
                ids.append(int(re.fullmatch(r"_x0000_s(\d+)", s.getAttribute("id")).group(1)))
    names = sorted(n for n in z.namelist() if "comments" in n or "vml" in n)
assert len(ids) == len(set(ids)) == 2506, len(ids)
assert len(blocks) == len(set(blocks)), blocks
assert all(i // 1024 in blocks for i in ids)
print(names)
)py",
                                          {(dir / "out.xlsx").string()});
    EXPECT_EQ(report, "['xl/comments1.xml', 'xl/comments2.xml', 'xl/drawings/vmlDrawing1.vml', 'xl/drawings/vmlDrawing2.vml']\n");
}

} // namespace
