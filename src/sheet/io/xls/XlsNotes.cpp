/*
 * Collects cell notes from a sheet's records in the order they arrive. An OBJ record marks a note
 * object's id, the text box records after it store that note's text under the id, and NOTE records
 * give each id a cell and an author. finish pairs placed notes with their texts, adds BIFF5 notes
 * whose text sits in the NOTE record itself, and clears the collected notes for the next sheet.
 */
#include "sheet/io/xls/XlsNotes.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/xls/TextDecoder.h"
#include "sheet/model/SheetError.h"

namespace sheet::io::xls {

namespace {

constexpr std::uint16_t kCommonObjectData = 0x15;  // the sub-record every OBJ starts with
constexpr std::uint16_t kNoteObject = 0x19;
constexpr std::size_t kMaxNoteChars = 32767;

} // namespace

void XlsNoteReader::object(ByteSpan record)
{
    // Reset first, so an OBJ that is not a note makes the next text box be ignored.
    m_object = -1;
    if (record.size() < 8 || le::get16(record.data()) != kCommonObjectData)
        return;
    // Offset 4 holds the object type, and offset 6 holds its id.
    if (le::get16(record.data() + 4) == kNoteObject)
        m_object = le::get16(record.data() + 6);
}

void XlsNoteReader::textBox(const std::vector<ByteSpan>& segments)
{
    if (m_object < 0)
        return;  // the text of a text box or shape, not of a note
    // The id is used once: a second text box without a new OBJ is skipped.
    const auto id = std::uint16_t(m_object);
    m_object = -1;
    if (segments.empty() || segments[0].size() < 14)
        return;
    // The character count is at offset 10 of the first segment. The characters begin in the next
    // segment, after a flags byte whose low bit marks 16-bit text.
    const std::size_t count = le::get16(segments[0].data() + 10);
    if (count > kMaxNoteChars)
        return;
    try {
        RecordCursor c(segments);
        c.skip(segments[0].size());
        std::string text;
        if (count > 0) {
            const std::uint8_t flags = c.u8();
            text = c.chars(count, flags & 0x01);
        }
        // A later text box with the same id replaces the earlier text.
        m_texts[id] = std::move(text);
    } catch (const SheetError&) {
        // Text cut short: this note is lost.
    }
}

void XlsNoteReader::note(ByteSpan record)
{
    try {
        RecordCursor c(record);
        Placed p;
        p.row = c.u16();
        p.col = c.u16();
        c.skip(2);  // shown or hidden
        p.object = c.u16();
        if (!c.atEnd())
            p.author = c.string16();
        // Notes off the grid are dropped. In the catch, a record of at least 8 bytes still yields
        // a note from its fixed fields, with no author.
        if (p.col < kXlsGrid.cols)
            m_placed.push_back(std::move(p));
    } catch (const SheetError&) {
        // An author cut short: the note keeps no author.
        if (record.size() >= 8 && le::get16(record.data() + 2) < kXlsGrid.cols)
            m_placed.push_back(Placed{le::get16(record.data()), le::get16(record.data() + 2),
                                      le::get16(record.data() + 6), {}});
    }
}

void XlsNoteReader::noteBiff5(ByteSpan record, std::uint16_t codePage)
{
    if (record.size() < 6)
        return;
    const std::uint16_t row = le::get16(record.data());
    const std::uint16_t col = le::get16(record.data() + 2);
    // The count is cut to the bytes actually present, so a short record gives shorter text rather
    // than failing.
    const std::size_t count = std::min<std::size_t>(le::get16(record.data() + 4), record.size() - 6);
    const std::string text = decodeCodePage(std::string(record.begin() + 6, record.begin() + 6 + count), codePage);
    // A continuation joins the open note only while the total stays within 4 * kMaxNoteChars
    // bytes.
    if (row == 0xFFFF) {
        // The rest of the note before it.
        if (m_biff5Open && m_biff5.back().text.size() + text.size() <= 4 * kMaxNoteChars)
            m_biff5.back().text += text;
        return;
    }
    // A note off the grid also closes the run, so its continuations are dropped rather than added
    // to the previous note.
    m_biff5Open = col < kXlsGrid.cols;
    if (m_biff5Open)
        m_biff5.push_back(Comment{row, col, {}, text});
}

void XlsNoteReader::finish(Worksheet& sheet)
{
    for (Placed& p : m_placed) {
        const auto it = m_texts.find(p.object);
        if (it == m_texts.end())
            continue;  // no text box with the note's id
        // The text is copied, not moved, so several NOTE records naming the same id each get it.
        sheet.comments().push_back(Comment{p.row, p.col, std::move(p.author), it->second});
    }
    for (Comment& c : m_biff5)
        sheet.comments().push_back(std::move(c));
    // Cleared so the same reader can collect the next sheet's notes.
    m_placed.clear();
    m_texts.clear();
    m_biff5.clear();
}

} // namespace sheet::io::xls
