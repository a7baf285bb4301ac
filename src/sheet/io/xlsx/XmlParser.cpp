/*
 * Drives expat over one zip member in 64 KiB pieces and turns its callbacks into calls on an
 * XmlHandler. parseXmlMember opens the member and builds an ExpatSession, which registers static
 * callbacks with itself as user data. It then feeds expat from the member's read() until a final
 * empty call. The session keeps the handler's depth counter, refuses any document type or entity
 * declaration, and caps nesting at kMaxXmlDepth. A throw from a callback is stored and the parser
 * stopped; fail() rethrows it after the parse call returns, in place of expat's own error.
 */
#include "sheet/io/xlsx/XmlParser.h"

#include "sheet/io/zip/ZipArchive.h"
#include "sheet/model/SheetError.h"

#include <expat.h>

#include <cstring>
#include <exception>

namespace sheet::io::xlsx {

// Walks the pairs two at a time until the null name, comparing local names only, so a requested
// "id" matches "r:id"; the first match wins.
const char* attr(const char** attrs, std::string_view name)
{
    for (; *attrs; attrs += 2)
        if (localName(attrs[0]) == name)
            return attrs[1];
    return nullptr;
}

// Bytes taken from expat's buffer and read from the member each round: 65,536.
constexpr int kChunk = 1 << 16;

// Carries the handler through expat's C callbacks. A C++ exception must not unwind through
// expat, so callbacks park it here and stop the parser; it is rethrown once expat has returned.
class ExpatSession {
public:
    ExpatSession(XmlHandler& handler, std::string where) : m_handler(handler), m_where(std::move(where))
    {
        // Reset here so a handler that is reused for another member starts again at depth 0.
        m_handler.m_depth = 0;
        // A null encoding lets expat take the encoding from the XML declaration or byte order
        // mark.
        m_parser = XML_ParserCreate(nullptr);
        if (!m_parser)
            throw SheetError(ErrorKind::LimitExceeded, "out of memory for the XML parser", m_where);
        // The session itself is the user data, so each static callback casts it back to reach the
        // handler, the member name and the pending exception.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ExpatSession::onStart, &ExpatSession::onEnd);
        XML_SetCharacterDataHandler(m_parser, &ExpatSession::onText);
        // Both declaration handlers throw, so a DOCTYPE fails the part as soon as it starts and no
        // entity is ever defined; parameter entities are never parsed at all.
        XML_SetStartDoctypeDeclHandler(m_parser, &ExpatSession::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &ExpatSession::onEntityDecl);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~ExpatSession() { XML_ParserFree(m_parser); }
    ExpatSession(const ExpatSession&) = delete;
    ExpatSession& operator=(const ExpatSession&) = delete;

    XML_Parser parser() const { return m_parser; }

    // After XML_Parse* returned XML_STATUS_ERROR or stopped.
    [[noreturn]] void fail()
    {
        // A stored handler exception comes first: stopping the parser makes the parse call fail as
        // well, and expat's own error would only say the parse was aborted.
        if (m_pending)
            std::rethrow_exception(m_pending);
        const auto line = XML_GetCurrentLineNumber(m_parser);
        throw SheetError(ErrorKind::Damaged,
                         std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(m_parser)),
                         m_where + ":" + std::to_string(line));
    }

private:
    template <class F>
    void guarded(F&& f)
    {
        // Once an exception is parked, later callbacks do nothing, so the handler sees no event
        // after the one that failed.
        if (m_pending)
            return;
        try {
            f();
        } catch (...) {
            m_pending = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs)
    {
        auto* self = static_cast<ExpatSession*>(data);
        self->guarded([&] {
            // Raised before the limit check and the handler call, so the root sees depth 1 and the
            // 257th nested level throws.
            if (++self->m_handler.m_depth > kMaxXmlDepth)
                throw SheetError(ErrorKind::LimitExceeded,
                                 "elements are nested deeper than " + std::to_string(kMaxXmlDepth) + " levels",
                                 self->m_where);
            self->m_handler.startElement(localName(name), attrs);
        });
    }
    static void XMLCALL onEnd(void* data, const XML_Char* name)
    {
        auto* self = static_cast<ExpatSession*>(data);
        self->guarded([&] {
            // Lowered only after endElement, so the handler sees the same depth as at the matching
            // start.
            self->m_handler.endElement(localName(name));
            --self->m_handler.m_depth;
        });
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int len)
    {
        auto* self = static_cast<ExpatSession*>(data);
        self->guarded([&] { self->m_handler.characters(std::string_view(text, std::size_t(len))); });
    }
    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto* self = static_cast<ExpatSession*>(data);
        self->guarded([&] {
            throw SheetError(ErrorKind::Damaged, "the part declares a document type, which packages never do",
                             self->m_where);
        });
    }
    static void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                     const XML_Char*, const XML_Char*, const XML_Char*)
    {
        auto* self = static_cast<ExpatSession*>(data);
        self->guarded([&] {
            throw SheetError(ErrorKind::Damaged, "the part declares an entity", self->m_where);
        });
    }

    XML_Parser m_parser;
    XmlHandler& m_handler;
    std::string m_where;
    std::exception_ptr m_pending;
};

void parseXmlMember(zip::ZipArchive& archive, std::string_view member, XmlHandler& handler)
{
    zip::ZipMember in = archive.open(member);
    ExpatSession session(handler, in.name());
    XML_Parser p = session.parser();
    for (;;) {
        void* buffer = XML_GetBuffer(p, kChunk);
        if (!buffer)
            throw SheetError(ErrorKind::LimitExceeded, "out of memory while parsing", in.name());
        const std::size_t n = in.read(static_cast<char*>(buffer), kChunk);
        // The empty read at the end sets the final flag, which lets expat report an unclosed
        // element or an empty member as malformed; the loop ends only after that final call
        // succeeds.
        if (XML_ParseBuffer(p, int(n), n == 0) != XML_STATUS_OK)
            session.fail();
        if (n == 0)
            break;
    }
}

} // namespace sheet::io::xlsx
