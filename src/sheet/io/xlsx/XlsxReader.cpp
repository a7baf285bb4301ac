#include "sheet/io/xlsx/XlsxReader.h"

#include "sheet/io/xlsx/CommentsReader.h"
#include "sheet/io/xlsx/SharedStringsReader.h"
#include "sheet/io/xlsx/SheetReader.h"
#include "sheet/io/xlsx/StylesReader.h"
#include "sheet/io/xlsx/ThemeReader.h"
#include "sheet/model/SheetError.h"

#include <algorithm>

namespace sheet::io::xlsx {

XlsxReader::XlsxReader(const std::filesystem::path& path, SharedTables& tables)
    : m_path(path), m_tables(tables), m_package(path)
{
}

std::vector<std::uint32_t> XlsxReader::readSharedStrings(const std::vector<XlsxPackage::Sheet>& sheets)
{
    std::vector<std::uint32_t> ids;
    const std::string part = m_package.workbookPartOfType("sharedStrings");
    if (part.empty())
        return ids;
    // A missing part leaves the table empty: only cells that refer to it are then in doubt, and
    // each of those says so.
    if (!m_package.archive().contains(part)) {
        m_missingSharedStrings = part;
        return ids;
    }
    // Every entry a cell uses costs the sheets a reference of a dozen bytes or more; a table far
    // larger than the sheets could use (150 million empty entries in a megabyte) is refused
    // before it fills memory.
    std::uint64_t sheetBytes = 0;
    for (const XlsxPackage::Sheet& sheet : sheets)
        sheetBytes += m_package.archive().plausibleSize(sheet.part);
    SharedStringsReader reader(m_tables.strings, ids, std::size_t(std::min<std::uint64_t>(sheetBytes / 8 + (1u << 20), 1u << 31)));
    parseXmlMember(m_package.archive(), part, reader);
    return ids;
}

void XlsxReader::readHyperlinks(Worksheet& ws, const std::string& part,
                                 const std::vector<SheetReader::PendingLink>& links)
{
    if (links.empty())
        return;
    std::vector<Relationship> rels;
    const bool needRels = std::any_of(links.begin(), links.end(), [](const auto& l) { return !l.relId.empty(); });
    if (needRels) {
        try {
            rels = m_package.relationshipsOf(part);
        } catch (const SheetError& e) {
            if (e.kind() != ErrorKind::Damaged)
                throw;
            rels.clear();  // damaged relationships cost only the links that need them
        }
    }
    for (const auto& pending : links) {
        Hyperlink link = pending.link;
        if (!pending.relId.empty()) {
            const auto rel = std::find_if(rels.begin(), rels.end(), [&](const Relationship& r) {
                return r.id == pending.relId && r.external && r.isType("hyperlink");
            });
            if (rel != rels.end())
                link.target = rel->target;
        }
        if (link.target.empty() && link.location.empty())
            continue;
        ws.hyperlinks().push_back(std::move(link));
    }
}

std::unique_ptr<Workbook> XlsxReader::read()
{
    const std::vector<XlsxPackage::Sheet> sheets = m_package.worksheets();

    // The theme only colours formats; a package without one keeps the default colours.
    ThemeColors theme = defaultThemeColors();
    const std::string themePart = m_package.workbookPartOfType("theme");
    if (!themePart.empty() && m_package.archive().contains(themePart)) {
        ThemeReader reader(theme);
        if (!m_package.parseOptional(themePart, reader))
            theme = defaultThemeColors();
    }

    const std::vector<std::uint32_t> sharedStrings = readSharedStrings(sheets);

    XlsxStyles styles;
    const std::string stylesPart = m_package.workbookPartOfType("styles");
    if (!stylesPart.empty()) {
        if (!m_package.archive().contains(stylesPart))
            throw SheetError(ErrorKind::Damaged, "the styles part is missing", stylesPart);
        StylesReader reader(m_tables.styles, theme);
        parseXmlMember(m_package.archive(), stylesPart, reader);
        styles = reader.finish();
    }

    auto book = std::make_unique<Workbook>(m_tables, FileFormat::Xlsx, m_path);
    book->date1904 = m_package.workbook().date1904;
    const SheetContext context{sharedStrings, styles, m_package.workbook().date1904, m_missingSharedStrings};
    const std::size_t activeTab = m_package.workbook().activeTab;
    bool activeFound = false;
    std::vector<std::pair<std::size_t, const Worksheet*>> byTab;
    for (const XlsxPackage::Sheet& entry : sheets) {
        Worksheet& ws = book->appendSheet(entry.name);
        byTab.emplace_back(entry.tabIndex, &ws);
        ws.visibility = entry.visibility;
        SheetReader reader(ws, context, m_package.archive().declaredSize(entry.part));
        parseXmlMember(m_package.archive(), entry.part, reader);
        reader.finish();
        readHyperlinks(ws, entry.part, reader.hyperlinks());
        readSheetComments(m_package, entry.part, ws, m_commentParts);
        // A chart sheet that was active hands the part to the next worksheet.
        if (!activeFound && entry.tabIndex >= activeTab) {
            book->activeSheet = book->sheetCount() - 1;
            activeFound = true;
        }
    }
    for (const WorkbookInfo::NameEntry& n : m_package.workbook().names) {
        DefinedName name{n.name, n.formula, nullptr};
        if (n.localSheet >= 0) {
            // A name of a chart sheet is of no use to any formula.
            const auto it = std::find_if(byTab.begin(), byTab.end(), [&](const auto& e) { return e.first == std::size_t(n.localSheet); });
            if (it == byTab.end())
                continue;
            name.scope = it->second;
        }
        book->definedNames.push_back(std::move(name));
    }
    return book;
}

} // namespace sheet::io::xlsx
