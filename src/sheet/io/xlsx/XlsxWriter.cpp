/*
 * Writes a model workbook as an .xlsx package in one pass. Sheet names are checked first. Each
 * sheet is then streamed together with its comments, VML drawing and relationships parts. The
 * workbook-level parts are added only after all sheets. The order matters because the sheet
 * writers fill the StylesWriter and SharedStringsWriter, whose parts are built afterwards from
 * what they gathered. Deflation runs through XlsxPackager on m_threads threads.
 */
#include "sheet/io/xlsx/XlsxWriter.h"

#include "sheet/io/xlsx/CommentsWriter.h"
#include "sheet/io/xlsx/PackagePartsWriter.h"
#include "sheet/io/xlsx/SharedStringsWriter.h"
#include "sheet/io/xlsx/SheetWriter.h"
#include "sheet/io/xlsx/StylesWriter.h"
#include "sheet/io/xlsx/ThemeWriter.h"
#include "sheet/io/xlsx/VmlWriter.h"
#include "sheet/io/xlsx/WorkbookXmlWriter.h"
#include "sheet/io/xlsx/XlsxPackager.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"

#include <algorithm>
#include <thread>

namespace sheet::io::xlsx {

namespace {

constexpr unsigned kMaxDeflateThreads = 8;

} // namespace

XlsxWriter::XlsxWriter(const Workbook& book, const std::filesystem::path& path, unsigned deflateThreads)
    : m_book(book), m_path(path), m_threads(deflateThreads)
{
    // hardware_concurrency may return 0 when unknown; the clamp turns that into 1 and caps large
    // machines at 8, so 16 cores give 8 threads.
    if (m_threads == 0)
        m_threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDeflateThreads);
}

void XlsxWriter::checkSheetNames() const
{
    // Each name is checked on its own, then against every earlier name, so of two matching names
    // the later one is reported; n sheets cost n(n-1)/2 comparisons.
    for (std::size_t i = 0; i < m_book.sheetCount(); ++i) {
        const std::string& name = m_book.sheet(i).name();
        const SheetNameProblem problem = checkSheetName(name);
        if (problem != SheetNameProblem::None)
            throw SheetError(ErrorKind::InvalidName, sheetNameProblemText(problem, name), name);
        for (std::size_t j = 0; j < i; ++j)
            if (sameSheetName(m_book.sheet(j).name(), name))
                throw SheetError(ErrorKind::DuplicateName, "the workbook already has a sheet named \"" + name + "\"", name);
    }
}

void XlsxWriter::write()
{
    if (m_book.sheetCount() == 0) {
        // A workbook shows at least one sheet.
        Workbook stub(m_book.tables(), FileFormat::Xlsx);
        stub.appendSheet("Sheet1");
        // The stub goes through the full write, name checks included, with the same path and
        // thread count.
        XlsxWriter(stub, m_path, m_threads).write();
        return;
    }
    checkSheetNames();
    m_book.settle();
    const SharedTables& tables = m_book.tables();
    StylesWriter styles(tables.styles);
    SharedStringsWriter strings(tables.strings);
    // The same index marks the shown sheet in its own part and names it in workbook.xml, so the
    // two agree.
    const std::size_t shown = shownSheet(m_book);

    // Sheets first: they decide which styles and texts the other parts hold. Each goes to the
    // file as it is deflated, so the package never holds a whole sheet.
    XlsxPackager package(m_path, m_threads);
    const std::size_t count = m_book.sheetCount();
    std::vector<std::size_t> withNotes;
    std::size_t noteBlock = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Part numbers start at 1, so sheet i goes to part i + 1, and the same number names its
        // comments, VML and relationships parts.
        SheetWriter writer(m_book.sheet(i), i == shown, styles, strings);
        package.stream(sheetPartName(i + 1), [&](Deflater& deflater) { return writer.write(deflater); });
        const std::vector<const Comment*> notes = writableComments(m_book.sheet(i));
        if (!notes.empty()) {
            withNotes.push_back(i + 1);
            package.stream(commentsPartName(i + 1), [&](Deflater& d) { return writeCommentsPart(notes, d); });
            package.stream(vmlDrawingPartName(i + 1), [&](Deflater& d) { return writeNotesVml(notes, noteBlock, d); });
        }
        // A sheet needs a relationships part only for link targets or notes; the notes
        // relationships are passed only when notes exist.
        if (!writer.linkTargets().empty() || !notes.empty())
            package.add(sheetRelationshipsPartName(i + 1),
                        externalLinksRelationshipsXml(writer.linkTargets(), notes.empty() ? "" : notesRelationships(i + 1)));
    }

    // The shared strings part, with its content type and relationship, exists only when some sheet
    // put text into the table.
    const bool shared = !strings.empty();
    package.add("[Content_Types].xml", contentTypesXml(count, shared, notesContentTypes(withNotes)));
    package.add("_rels/.rels", packageRelationshipsXml());
    package.add("xl/workbook.xml", workbookXml(m_book, shown));
    package.add("xl/_rels/workbook.xml.rels", workbookRelationshipsXml(count, shared));
    // styles.xml is built with the theme writer before the theme part itself is added.
    ThemeWriter theme;
    package.add("xl/styles.xml", styles.xml(theme));
    package.add("xl/theme/theme1.xml", theme.xml());
    // Shared strings go last, after every sheet has added its texts.
    if (shared)
        package.stream("xl/sharedStrings.xml", [&](Deflater& deflater) { return strings.write(deflater); });
    package.finish();
}

} // namespace sheet::io::xlsx
