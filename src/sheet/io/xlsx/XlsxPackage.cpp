#include "sheet/io/xlsx/XlsxPackage.h"

#include "sheet/io/xlsx/PartName.h"
#include "sheet/model/SheetError.h"

#include <set>

namespace sheet::io::xlsx {

namespace {

const char* const kContentTypes = "[Content_Types].xml";

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

XlsxPackage::XlsxPackage(const std::filesystem::path& path)
    : m_archive(path)
{
    if (m_archive.contains(kContentTypes)) {
        // Only hints for telling part kinds apart: damage there costs the hints, not the file.
        ContentTypesReader reader(m_types);
        if (!parseOptional(kContentTypes, reader))
            m_types = {};
    }
    findWorkbookPart();
    m_workbookRels = relationshipsOf(m_workbookPart);
    WorkbookReader reader(m_workbook);
    parseXmlMember(m_archive, m_workbookPart, reader);
}

void XlsxPackage::findWorkbookPart()
{
    // The package's own relationships only lead to the workbook part, which has fallbacks below;
    // a damaged one is passed over like a missing one.
    std::vector<Relationship> rootRels;
    {
        RelationshipsReader reader("", rootRels);
        const std::string relsPart = relationshipsPartOf("");
        if (m_archive.contains(relsPart) && !parseOptional(relsPart, reader))
            rootRels.clear();
    }
    for (const Relationship& rel : rootRels)
        if (rel.isType("officeDocument") && !rel.external) {
            m_workbookPart = rel.target;
            break;
        }
    if (m_workbookPart.empty()) {
        // No root relationships: fall back on the content types, then on the usual name.
        for (const auto& [part, type] : m_types.overrides)
            if (contains(type, "spreadsheetml.sheet.main") || contains(type, "ms-excel.sheet.macroEnabled.main")) {
                m_workbookPart = m_archive.contains(part) ? m_archive.storedName(part) : part;
                break;
            }
        if (m_workbookPart.empty() && m_archive.contains("xl/workbook.xml"))
            m_workbookPart = "xl/workbook.xml";
        if (m_workbookPart.empty())
            throw SheetError(ErrorKind::NotAWorkbook, "the zip archive holds no workbook", m_archive.path().string());
    }

    const std::string type = m_types.typeOf(m_workbookPart);
    if (contains(type, "sheet.binary") || lowerPartName(m_workbookPart).ends_with(".bin"))
        throw SheetError(ErrorKind::Unsupported, "binary workbooks (.xlsb) are not supported", m_workbookPart);
    if (contains(type, "wordprocessingml") || contains(type, "presentationml"))
        throw SheetError(ErrorKind::NotAWorkbook, "the package is a document of another kind", m_workbookPart);
    if (!m_archive.contains(m_workbookPart))
        throw SheetError(ErrorKind::Damaged, "the workbook part is missing from the package", m_workbookPart);
}

bool XlsxPackage::parseOptional(const std::string& part, XmlHandler& handler)
{
    try {
        parseXmlMember(m_archive, part, handler);
        return true;
    } catch (const SheetError& e) {
        if (e.kind() != ErrorKind::Damaged)
            throw;  // limits and I/O failures stop the whole file
        return false;
    }
}

std::vector<Relationship> XlsxPackage::relationshipsOf(const std::string& part)
{
    std::vector<Relationship> rels;
    const std::string relsPart = relationshipsPartOf(part);
    if (m_archive.contains(relsPart)) {
        RelationshipsReader reader(part, rels);
        parseXmlMember(m_archive, relsPart, reader);
    }
    return rels;
}

std::string XlsxPackage::workbookPartOfType(std::string_view kind) const
{
    for (const Relationship& rel : m_workbookRels)
        if (!rel.external && rel.isType(kind))
            return rel.target;
    return {};
}

std::vector<XlsxPackage::Sheet> XlsxPackage::worksheets() const
{
    std::vector<Sheet> out;
    std::set<std::string> parts;
    for (std::size_t i = 0; i < m_workbook.sheets.size(); ++i) {
        const auto& entry = m_workbook.sheets[i];
        // An entry with no relationship has no part to read; the spreadsheet application drops it
        // and opens the rest.
        if (entry.relId.empty())
            continue;
        const Relationship* rel = nullptr;
        for (const Relationship& r : m_workbookRels)
            if (r.id == entry.relId) {
                rel = &r;
                break;
            }
        if (!rel || rel->external || rel->target.empty())
            throw SheetError(ErrorKind::Damaged, "the sheet \"" + entry.name + "\" points at no part", m_workbookPart);
        const std::string type = m_types.typeOf(rel->target);
        const bool otherKind = contains(type, "chartsheet") || contains(type, "dialogsheet") || contains(type, "macrosheet");
        if (!rel->isType("worksheet") || otherKind)
            continue;
        if (!m_archive.contains(rel->target))
            throw SheetError(ErrorKind::Damaged, "the part of sheet \"" + entry.name + "\" is missing", rel->target);
        // One part backs one sheet: a file that points many sheets at one part would multiply
        // what the part costs without holding more.
        if (!parts.insert(lowerPartName(m_archive.storedName(rel->target))).second)
            throw SheetError(ErrorKind::Damaged, "the sheet \"" + entry.name + "\" shares its part with another sheet",
                             rel->target);
        out.push_back(Sheet{entry.name, m_archive.storedName(rel->target), entry.visibility, i});
    }
    return out;
}

} // namespace sheet::io::xlsx
