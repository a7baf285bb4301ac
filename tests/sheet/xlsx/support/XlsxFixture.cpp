/*
 * Assembles a minimal .xlsx package from XML fragments given by a test. The builder methods only
 * record sheets, shared-string items, styles, theme colours and workbook settings; members() turns
 * them into a map from part name to XML text, numbering sheets from 1 and giving shared strings,
 * styles and theme the relationship ids after the last sheet. That map can be edited and passed to
 * the static write(), which hands it to writeZip with [Content_Types].xml first and the other
 * parts in name order.
 */
#include "XlsxFixture.h"

#include <regex>

namespace sheet::testing {

namespace {

// Namespace URIs and the XML declaration reused by every generated part.
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string prefixElements(const std::string& xml)
{
    // Puts "x:" after each "<" or "</" that is followed by a letter, so "<row>" becomes "<x:row>"
    // and "</c>" becomes "</x:c>"; "<?" and "<!" are left as they are.
    static const std::regex tag("<(/?)([A-Za-z])");
    return std::regex_replace(xml, tag, "<$1x:$2");
}

} // namespace

XlsxFixture& XlsxFixture::sheet(const std::string& name, const std::string& inner, SheetOptions options)
{
    // Sheets keep the order of the calls; the first becomes sheet1.xml with sheetId 1 and rId1.
    m_sheets.push_back(Sheet{name, inner, options});
    return *this;
}

XlsxFixture& XlsxFixture::sharedStrings(const std::vector<std::string>& itemsXml)
{
    m_shared = itemsXml;
    // The flag, not the list, decides whether a sharedStrings part is written, so an empty list
    // still produces one.
    m_hasShared = true;
    return *this;
}

XlsxFixture& XlsxFixture::styles(const std::string& inner)
{
    m_styles = inner;
    return *this;
}

XlsxFixture& XlsxFixture::theme(const std::string& clrSchemeInner)
{
    m_theme = clrSchemeInner;
    return *this;
}

std::map<std::string, std::string> XlsxFixture::members() const
{
    std::map<std::string, std::string> out;
    std::string types = std::string(kHead)
                        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string rels = std::string(kHead) + "<Relationships xmlns=\"" + kPkgRel + "\">";
    std::string sheetsXml;
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        const Sheet& s = m_sheets[i];
        // One number serves as the part's file name, its sheetId and its relationship id.
        const std::string n = std::to_string(i + 1);
        const bool chart = s.options.chart;
        // Chart sheets always go under chartsheets, ignoring options.folder.
        const std::string folder = chart ? "chartsheets" : s.options.folder;
        const std::string part = "xl/" + folder + "/sheet" + n + ".xml";
        const std::string kind = chart ? "chartsheet" : "worksheet";
        types += "<Override PartName=\"/" + part + "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                 + kind + "+xml\"/>";
        // Targets are relative to the xl folder unless absoluteTarget asks for "/xl/...".
        const std::string target = s.options.absoluteTarget ? "/" + part : folder + "/sheet" + n + ".xml";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/" + kind + "\" Target=\"" + target + "\"/>";
        sheetsXml += "<sheet name=\"" + s.name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\""
                     + (s.options.state.empty() ? "" : " state=\"" + s.options.state + "\"") + "/>";
        // A chart sheet gets a fixed body; its `inner` is not used.
        std::string body = chart ? "<chartsheet xmlns=\"" + std::string(kMain) + "\"><sheetPr/></chartsheet>"
                                 : "<worksheet xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRel + "\">" + s.inner
                                       + "</worksheet>";
        // The prefixed form binds the main namespace to "x" and prefixes every element of `inner`;
        // chart sheets keep the plain form.
        if (m_prefixed && !chart)
            body = "<x:worksheet xmlns:x=\"" + std::string(kMain) + "\">" + prefixElements(s.inner) + "</x:worksheet>";
        out[part] = kHead + body;
    }
    // Optional parts take the next ids in order: with two sheets, shared strings get rId3, styles
    // rId4 and theme rId5, and a part that is left out uses no number.
    std::size_t next = m_sheets.size() + 1;
    if (m_hasShared) {
        // uniqueCount is the number of items given.
        std::string sst = std::string(kHead) + "<sst xmlns=\"" + kMain + "\" uniqueCount=\"" + std::to_string(m_shared.size()) + "\">";
        for (const auto& si : m_shared)
            sst += "<si>" + si + "</si>";
        out["xl/sharedStrings.xml"] = sst + "</sst>";
        rels += "<Relationship Id=\"rId" + std::to_string(next++) + "\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    }
    // An empty styles string means no styles part and no relationship for it.
    if (!m_styles.empty()) {
        out["xl/styles.xml"] = std::string(kHead) + "<styleSheet xmlns=\"" + kMain + "\">" + m_styles + "</styleSheet>";
        rels += "<Relationship Id=\"rId" + std::to_string(next++) + "\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>";
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    }
    // The theme gets a relationship but no content-type override, so it falls under the Default
    // for the xml extension.
    if (!m_theme.empty()) {
        out["xl/theme/theme1.xml"] = std::string(kHead)
                                     + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
                                       "<a:themeElements><a:clrScheme name=\"T\">"
                                     + m_theme + "</a:clrScheme></a:themeElements></a:theme>";
        rels += "<Relationship Id=\"rId" + std::to_string(next++) + "\" Type=\"" + kRel + "/theme\" Target=\"theme/theme1.xml\"/>";
    }
    // The content types and workbook relationships are closed only here, after every optional part
    // has added its entries.
    out["[Content_Types].xml"] = types + "</Types>";
    out["_rels/.rels"] = std::string(kHead) + "<Relationships xmlns=\"" + kPkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel
                         + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    out["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    std::string book = std::string(kHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">";
    // The attributes are inserted as given, for example date1904="1".
    if (!m_workbookPr.empty())
        book += "<workbookPr " + m_workbookPr + "/>";
    // A tab of -1, the default, leaves bookViews out.
    if (m_activeTab >= 0)
        book += "<bookViews><workbookView activeTab=\"" + std::to_string(m_activeTab) + "\"/></bookViews>";
    out["xl/workbook.xml"] = book + "<sheets>" + sheetsXml + "</sheets></workbook>";
    return out;
}

void XlsxFixture::write(const std::filesystem::path& path) const { write(path, members()); }

void XlsxFixture::write(const std::filesystem::path& path, const std::map<std::string, std::string>& members)
{
    std::vector<ZipMemberSpec> specs;
    // Content types first, as packages are usually laid out.
    if (auto it = members.find("[Content_Types].xml"); it != members.end())
        specs.push_back({it->first, it->second});
    // std::map iterates in name order, so the remaining parts follow sorted by name.
    for (const auto& [name, data] : members)
        if (name != "[Content_Types].xml")
            specs.push_back({name, data});
    writeZip(path, specs);
}

} // namespace sheet::testing
