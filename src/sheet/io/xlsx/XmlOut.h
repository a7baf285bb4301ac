#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheet::io::xlsx {

// Escapes text for element content or an attribute value. Besides the XML specials, every
// character XML 1.0 cannot carry (controls but tab and line feed, U+FFFE, U+FFFF, lone
// surrogates) goes out as the spreadsheet escape "_xHHHH_", and a literal "_xHHHH_" gets its
// "_" escaped ("_x005F_xHHHH_") so a reader does not decode it. A carriage return is escaped too:
// an XML parser would hand it back as a line feed. Bytes that are not UTF-8 are taken as Latin-1.
void appendXmlText(std::string& out, std::string_view text);
void appendXmlAttribute(std::string& out, std::string_view text);
std::string xmlText(std::string_view text);

// Whether XML drops leading or trailing white space of the text unless told to keep it.
bool needsSpacePreserve(std::string_view text);

// The shortest text that reads back as the same double; integers without a fraction.
inline void appendNumber(std::string& out, double value)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

inline void appendInteger(std::string& out, std::uint64_t value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Builds one XML member: element names and fixed markup go in raw, texts through the escapes.
class XmlOut {
public:
    static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

    XmlOut() { m_out += kDeclaration; }

    XmlOut& raw(std::string_view markup) { m_out += markup; return *this; }
    XmlOut& text(std::string_view t) { appendXmlText(m_out, t); return *this; }
    // ` name="value"`, the value escaped.
    XmlOut& attr(std::string_view name, std::string_view value)
    {
        attrStart(name);
        appendXmlAttribute(m_out, value);
        m_out += '"';
        return *this;
    }
    XmlOut& attr(std::string_view name, std::uint64_t value)
    {
        attrStart(name);
        appendInteger(m_out, value);
        m_out += '"';
        return *this;
    }
    XmlOut& attrNumber(std::string_view name, double value)
    {
        attrStart(name);
        appendNumber(m_out, value);
        m_out += '"';
        return *this;
    }

    std::string& buffer() { return m_out; }
    std::string take() { return std::move(m_out); }

private:
    void attrStart(std::string_view name)
    {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
    }

    std::string m_out;
};

} // namespace sheet::io::xlsx
