#pragma once

#include "ZipBuilder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sheet::testing {

struct FixtureSheetOptions {
    std::string state;             // "", "hidden", "veryHidden"
    bool chart = false;            // a chart sheet instead of a worksheet
    bool absoluteTarget = false;   // "/xl/worksheets/sheetN.xml" instead of "worksheets/sheetN.xml"
    std::string folder = "worksheets";
};

inline FixtureSheetOptions chartSheet()
{
    FixtureSheetOptions o;
    o.chart = true;
    return o;
}

inline FixtureSheetOptions sheetState(std::string state)
{
    FixtureSheetOptions o;
    o.state = std::move(state);
    return o;
}

inline FixtureSheetOptions absoluteTarget()
{
    FixtureSheetOptions o;
    o.absoluteTarget = true;
    return o;
}

// Builds a small .xlsx package by hand, part by part, for the cases a writer library will not
// produce: inline strings, shared formulas, absolute targets, ISO dates, the 1904 date system,
// chart sheets, theme colours, broken references.
class XlsxFixture {
public:
    using SheetOptions = FixtureSheetOptions;

    // `inner` is the content of <worksheet> (e.g. "<sheetData>...</sheetData>").
    XlsxFixture& sheet(const std::string& name, const std::string& inner, SheetOptions options = {});
    XlsxFixture& sharedStrings(const std::vector<std::string>& itemsXml);  // each the inside of one <si>
    XlsxFixture& styles(const std::string& inner);                        // the content of <styleSheet>
    XlsxFixture& theme(const std::string& clrSchemeInner);
    XlsxFixture& workbookPr(const std::string& attributes) { m_workbookPr = attributes; return *this; }
    XlsxFixture& activeTab(int tab) { m_activeTab = tab; return *this; }
    // Prefix every element of the sheets with "x:", as some writers do.
    XlsxFixture& prefixed() { m_prefixed = true; return *this; }

    // Finished members, to be edited before writing.
    std::map<std::string, std::string> members() const;
    void write(const std::filesystem::path& path) const;
    static void write(const std::filesystem::path& path, const std::map<std::string, std::string>& members);

private:
    struct Sheet {
        std::string name, inner;
        SheetOptions options;
    };
    std::vector<Sheet> m_sheets;
    std::vector<std::string> m_shared;
    bool m_hasShared = false;
    std::string m_styles;
    std::string m_theme;
    std::string m_workbookPr;
    int m_activeTab = -1;
    bool m_prefixed = false;
};

} // namespace sheet::testing
