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

DeflatedMember deflated(std::string xml)
{
    Deflater deflater(1);
    return deflater.finish(std::move(xml));
}

} // namespace

XlsxWriter::XlsxWriter(const Workbook& book, const std::filesystem::path& path, unsigned deflateThreads)
    : m_book(book), m_path(path), m_threads(deflateThreads)
{
    if (m_threads == 0)
        m_threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDeflateThreads);
}

void XlsxWriter::checkSheetNames() const
{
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
        XlsxWriter(stub, m_path, m_threads).write();
        return;
    }
    checkSheetNames();
    m_book.settle();
    const SharedTables& tables = m_book.tables();
    StylesWriter styles(tables.styles);
    SharedStringsWriter strings(tables.strings);
    const std::size_t shown = shownSheet(m_book);

    // Sheets first: they decide which styles and texts the other members hold.
    std::vector<DeflatedMember> sheets;
    sheets.reserve(m_book.sheetCount());
    std::vector<std::vector<std::string>> linkTargets(m_book.sheetCount());
    for (std::size_t i = 0; i < m_book.sheetCount(); ++i) {
        Deflater deflater(m_threads);
        SheetWriter writer(m_book.sheet(i), i == shown, styles, strings);
        sheets.push_back(writer.write(deflater));
        linkTargets[i] = writer.linkTargets();
    }

    const std::size_t count = m_book.sheetCount();
    const bool shared = !strings.empty();
    std::vector<std::vector<const Comment*>> notes(count);
    std::vector<std::size_t> withNotes;
    for (std::size_t i = 0; i < count; ++i) {
        notes[i] = writableComments(m_book.sheet(i));
        if (!notes[i].empty())
            withNotes.push_back(i + 1);
    }
    XlsxPackager package;
    package.add("[Content_Types].xml", deflated(contentTypesXml(count, shared, notesContentTypes(withNotes))));
    package.add("_rels/.rels", deflated(packageRelationshipsXml()));
    package.add("xl/workbook.xml", deflated(workbookXml(m_book, shown)));
    package.add("xl/_rels/workbook.xml.rels", deflated(workbookRelationshipsXml(count, shared)));
    ThemeWriter theme;
    package.add("xl/styles.xml", deflated(styles.xml(theme)));
    package.add("xl/theme/theme1.xml", deflated(theme.xml()));
    if (shared) {
        Deflater deflater(m_threads);
        package.add("xl/sharedStrings.xml", strings.write(deflater));
    }
    std::size_t noteBlock = 1;
    for (std::size_t i = 0; i < count; ++i) {
        package.add(sheetPartName(i + 1), std::move(sheets[i]));
        if (!notes[i].empty()) {
            package.add(commentsPartName(i + 1), deflated(commentsXml(notes[i])));
            package.add(vmlDrawingPartName(i + 1), deflated(notesVml(notes[i], noteBlock)));
        }
        if (!linkTargets[i].empty() || !notes[i].empty())
            package.add(sheetRelationshipsPartName(i + 1),
                        deflated(externalLinksRelationshipsXml(linkTargets[i], notes[i].empty() ? "" : notesRelationships(i + 1))));
    }
    package.write(m_path);
}

} // namespace sheet::io::xlsx
