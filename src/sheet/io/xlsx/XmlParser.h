#pragma once

#include <string>
#include <string_view>

namespace sheet::io::zip {
class ZipArchive;
}

namespace sheet::io::xlsx {

// Receives the events of one XML member. Element and attribute names arrive without their
// namespace prefix ("x:c" as "c"): package parts use fixed vocabularies, and some writers prefix
// them while most do not. Handlers may throw SheetError; the parser stops and passes it on.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `attrs` holds name/value pairs, ended by a null name; see attr().
    virtual void startElement(std::string_view name, const char** attrs) = 0;
    virtual void endElement(std::string_view /*name*/) {}
    // Text between tags, possibly split over several calls.
    virtual void characters(std::string_view /*text*/) {}

    // Nesting level of the element being started or ended: 1 for the root. Handlers match an
    // element by its place as well as its name, so that an element of another vocabulary with
    // the same local name (a drawing anchor's <xdr:col>, an extension's <x15:workbookPr>) is not
    // taken for one of ours.
    int depth() const { return m_depth; }

private:
    friend class ExpatSession;
    int m_depth = 0;
};

// Elements nested deeper than this refuse the part: real parts stay within a few dozen levels.
inline constexpr int kMaxXmlDepth = 256;

// The local part of a possibly prefixed XML name. One pass: names are short and this runs for
// every element of a sheet.
inline std::string_view localName(const char* name)
{
    const char* start = name;
    const char* p = name;
    for (; *p; ++p)
        if (*p == ':')
            start = p + 1;
    return std::string_view(start, std::size_t(p - start));
}

// Value of the attribute whose local name is `name`, or nullptr.
const char* attr(const char** attrs, std::string_view name);

// Streams one archive member through expat into `handler`. Refuses any document type
// declaration (and with it every entity), so nothing expands. Throws SheetError: Damaged with
// "member:line" for malformed XML, or whatever the handler or the archive threw.
void parseXmlMember(zip::ZipArchive& archive, std::string_view member, XmlHandler& handler);

} // namespace sheet::io::xlsx
