#include "sheet/io/xlsx/CommentsReader.h"

#include "sheet/io/xlsx/XString.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

// A note holds what a cell holds; an author's name is short in every program that writes one.
// Capping both keeps what a note costs in memory near what its XML costs in the file, as every
// note carries its own copy of the author.
constexpr std::size_t kMaxNoteUnits = 32767;
constexpr std::size_t kMaxAuthorUnits = 255;
// Raw text kept before decoding: enough for the longest allowed text written with escapes.
constexpr std::size_t kMaxRawBytes = 8 * kMaxNoteUnits;

// Cuts UTF-8 text after `units` UTF-16 code units, never inside a character.
void cutToUnits(std::string& text, std::size_t units)
{
    if (text.size() <= units)
        return;
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::size_t need = len == 4 ? 2 : 1;
        if (used + need > units)
            break;
        used += need;
        i = std::min(text.size(), i + len);
    }
    text.resize(i);
}

} // namespace

void CommentsReader::startElement(std::string_view name, const char** attrs)
{
    const int level = depth();
    if (level == 3 && name == "author") {
        m_in = In::Author;
        m_text.clear();
    } else if (level == 3 && name == "comment") {
        m_inNote = true;
        m_note = {};
        m_text.clear();
        const char* ref = attr(attrs, "ref");
        const auto cell = ref ? parseCellAddress(ref) : std::nullopt;
        m_noteValid = cell && cell->row < kXlsxGrid.rows && cell->col < kXlsxGrid.cols;
        if (m_noteValid) {
            m_note.row = cell->row;
            m_note.col = cell->col;
        }
        m_authorId = std::size_t(-1);
        if (const char* id = attr(attrs, "authorId")) {
            std::size_t n = 0;
            const auto res = std::from_chars(id, id + std::strlen(id), n);
            if (res.ec == std::errc())
                m_authorId = n;
        }
    } else if (m_inNote && name == "rPh") {
        ++m_phonetic;
    } else if (m_inNote && name == "t") {
        // Either straight under <text> or inside a rich run; never a phonetic guide's.
        if (m_phonetic == 0 && (level == 5 || level == 6))
            m_in = In::NoteText;
    }
}

void CommentsReader::endElement(std::string_view name)
{
    const int level = depth();
    if (m_in == In::Author && level == 3 && name == "author") {
        decodeXString(m_text);
        cutToUnits(m_text, kMaxAuthorUnits);
        m_authors.push_back(m_text);
        m_in = In::Nothing;
    } else if (m_in == In::NoteText && name == "t") {
        m_in = In::Nothing;
    } else if (m_inNote && name == "rPh") {
        --m_phonetic;
    } else if (m_inNote && level == 3 && name == "comment") {
        m_inNote = false;
        m_in = In::Nothing;
        m_phonetic = 0;
        if (!m_noteValid)
            return;
        decodeXString(m_text);
        cutToUnits(m_text, kMaxNoteUnits);
        m_note.text = std::move(m_text);
        m_text.clear();
        if (m_authorId < m_authors.size())
            m_note.author = m_authors[m_authorId];
        m_out.push_back(std::move(m_note));
    }
}

void CommentsReader::characters(std::string_view text)
{
    if (m_in == In::Nothing)
        return;
    const std::size_t cap = m_in == In::Author ? 8 * kMaxAuthorUnits : kMaxRawBytes;
    if (m_text.size() < cap)
        m_text.append(text.substr(0, cap - m_text.size()));
}

void readSheetComments(XlsxPackage& package, const std::string& sheetPart, Worksheet& ws, std::set<std::string>& seen)
{
    std::vector<Relationship> rels;
    try {
        rels = package.relationshipsOf(sheetPart);
    } catch (const SheetError& e) {
        if (e.kind() != ErrorKind::Damaged)
            throw;
        return;  // damaged relationships: the sheet keeps its cells
    }
    const auto rel = std::find_if(rels.begin(), rels.end(), [](const Relationship& r) {
        return !r.external && r.isType("comments");
    });
    if (rel == rels.end() || !package.archive().contains(rel->target)
        || !seen.insert(package.archive().storedName(rel->target)).second)
        return;
    std::vector<Comment> notes;
    CommentsReader reader(notes);
    if (!package.parseOptional(rel->target, reader))
        return;
    // One note a cell: where a file gives two, the later one stands.
    std::stable_sort(notes.begin(), notes.end(), [](const Comment& a, const Comment& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    std::vector<Comment>& out = ws.comments();
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (i + 1 == notes.size() || notes[i + 1].row != notes[i].row || notes[i + 1].col != notes[i].col)
            out.push_back(std::move(notes[i]));
}

} // namespace sheet::io::xlsx
