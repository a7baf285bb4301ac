/*
 * Builds, as XML strings through XmlOut, the fixed package parts around the worksheets: the
 * content-type list, the root relationships, the workbook relationships and a sheet's external
 * hyperlink relationships. Sheet numbers are 1-based and shared by sheetPartName, the content-type
 * overrides and the workbook's rId<n> ids. The same sheet count therefore has to reach
 * contentTypesXml and workbookRelationshipsXml. Callers can pass markup through `extra`, and it is
 * written unescaped just before the closing tag.
 */
#include "sheet/io/xlsx/PackagePartsWriter.h"

#include "sheet/io/xlsx/XmlOut.h"

namespace sheet::io::xlsx {

namespace {
constexpr std::string_view kMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
constexpr std::string_view kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void writeOverride(XmlOut& x, std::string_view part, std::string_view type)
{
    // Part names and types are written raw, so they must already be fit for an attribute. The
    // content type is kMainType followed by `type`, for example "worksheet+xml".
    x.raw("<Override PartName=\"").raw(part).raw("\" ContentType=\"").raw(kMainType).raw(type).raw("\"/>");
}

void writeRelationship(XmlOut& x, std::string_view id, std::string_view type, std::string_view target)
{
    x.raw("<Relationship Id=\"").raw(id).raw("\" Type=\"").raw(kRelType).raw(type);
    x.raw("\" Target=\"").raw(target).raw("\"/>");
}
} // namespace

std::string sheetPartName(std::size_t sheetNumber)
{
    return "xl/worksheets/sheet" + std::to_string(sheetNumber) + ".xml";
}

std::string contentTypesXml(std::size_t sheetCount, bool sharedStrings, std::string_view extra)
{
    XmlOut x;
    x.raw("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    x.raw("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>");
    x.raw("<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    writeOverride(x, "/xl/workbook.xml", "sheet.main+xml");
    for (std::size_t i = 1; i <= sheetCount; ++i)
        writeOverride(x, "/" + sheetPartName(i), "worksheet+xml");
    writeOverride(x, "/xl/styles.xml", "styles+xml");
    // The theme override is written in every package, just as workbookRelationshipsXml writes a
    // theme relationship every time.
    x.raw("<Override PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>");
    if (sharedStrings)
        writeOverride(x, "/xl/sharedStrings.xml", "sharedStrings+xml");
    x.raw(extra);
    x.raw("</Types>");
    return x.take();
}

std::string packageRelationshipsXml()
{
    XmlOut x;
    x.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    writeRelationship(x, "rId1", "officeDocument", "xl/workbook.xml");
    x.raw("</Relationships>");
    return x.take();
}

std::string workbookRelationshipsXml(std::size_t sheetCount, bool sharedStrings)
{
    XmlOut x;
    x.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (std::size_t i = 1; i <= sheetCount; ++i)
        writeRelationship(x, "rId" + std::to_string(i), "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    // The ids after the sheets are fixed by slot, not by the order of writing. With 3 sheets,
    // styles is rId4, shared strings rId5 when present and theme rId6, so the theme id does not
    // move when shared strings are absent.
    writeRelationship(x, "rId" + std::to_string(sheetCount + 1), "styles", "styles.xml");
    writeRelationship(x, "rId" + std::to_string(sheetCount + 3), "theme", "theme/theme1.xml");
    if (sharedStrings)
        writeRelationship(x, "rId" + std::to_string(sheetCount + 2), "sharedStrings", "sharedStrings.xml");
    x.raw("</Relationships>");
    return x.take();
}

std::string sheetRelationshipsPartName(std::size_t sheetNumber)
{
    return "xl/worksheets/_rels/sheet" + std::to_string(sheetNumber) + ".xml.rels";
}

std::string externalLinksRelationshipsXml(const std::vector<std::string>& targets, std::string_view extra)
{
    XmlOut x;
    x.raw("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Target i gets id rId<i+1>, counted from rId1 within each sheet's relationships part.
        x.raw("<Relationship Id=\"rId").raw(std::to_string(i + 1)).raw("\" Type=\"").raw(kRelType).raw("hyperlink");
        x.raw("\" Target=\"");
        std::string escaped;
        // Targets are arbitrary text, so unlike the fixed names above they are escaped for the
        // attribute before going in raw.
        appendXmlAttribute(escaped, targets[i]);
        x.raw(escaped).raw("\" TargetMode=\"External\"/>");
    }
    x.raw(extra);
    x.raw("</Relationships>");
    return x.take();
}

} // namespace sheet::io::xlsx
