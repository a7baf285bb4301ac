/*
 * Builds the .xlsx pieces a sheet needs to show its notes: the filtered note list, the
 * <legacyDrawing> element, the comments part, and the relationship and content-type entries.
 * writableComments chooses the notes. Its result feeds commentsXml, or writeCommentsPart when
 * streaming into a Deflater; both go through buildCommentsPart. The part name and the relationship
 * targets are both built from the sheet number, so callers must pass the same N to each.
 * kNotesDrawingRelId ties the <legacyDrawing> element to the drawing relationship.
 */
#include "sheet/io/xlsx/CommentsWriter.h"

#include "sheet/io/xlsx/SheetRowsWriter.h"
#include "sheet/io/xlsx/XmlOut.h"

#include <algorithm>
#include <unordered_map>

namespace sheet::io::xlsx {

std::vector<const Comment*> writableComments(const Worksheet& sheet)
{
    std::vector<const Comment*> notes;
    for (const Comment& n : sheet.comments())
        if (n.row < kXlsxGrid.rows && n.col < kXlsxGrid.cols)
            notes.push_back(&n);
    // The sort is stable, so notes on the same cell keep their input order and the last one in
    // each run is the later note.
    std::stable_sort(notes.begin(), notes.end(), [](const Comment* a, const Comment* b) {
        return a->row != b->row ? a->row < b->row : a->col < b->col;
    });
    std::vector<const Comment*> kept;
    kept.reserve(notes.size());
    // A note is kept only when the next note names a different cell. Notes at A1, A1, B2 keep the
    // second A1 and B2.
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (i + 1 == notes.size() || notes[i + 1]->row != notes[i]->row || notes[i + 1]->col != notes[i]->col)
            kept.push_back(notes[i]);
    return kept;
}

void appendLegacyDrawing(std::string& out, const Worksheet& sheet)
{
    const auto& all = sheet.comments();
    // Uses the same grid test as writableComments, so the element appears exactly when that list
    // would be non-empty.
    if (std::none_of(all.begin(), all.end(), [](const Comment& n) { return n.row < kXlsxGrid.rows && n.col < kXlsxGrid.cols; }))
        return;
    out += "<legacyDrawing r:id=\"";
    out += kNotesDrawingRelId;
    out += "\"/>";
}

std::string commentsPartName(std::size_t sheetNumber)
{
    return "xl/comments" + std::to_string(sheetNumber) + ".xml";
}

namespace {

// The part's text into `out`; `spill`, when given, takes the text built so far each time it
// passes a chunk's size.
void buildCommentsPart(std::span<const Comment* const> notes, std::string& out, const Spill& spill)
{
    // Authors once each, in the order they first appear.
    std::vector<std::string_view> authors;
    std::unordered_map<std::string_view, std::size_t> authorIds;
    std::vector<std::size_t> noteAuthor;
    noteAuthor.reserve(notes.size());
    for (const Comment* n : notes) {
        // Keys are views into each note's author string, so `notes` must outlive this call. Ids
        // follow first appearance: authors x, y, x get ids 0, 1, 0.
        const auto [it, added] = authorIds.try_emplace(n->author, authors.size());
        if (added)
            authors.push_back(n->author);
        noteAuthor.push_back(it->second);
    }

    out += XmlOut::kDeclaration;
    out += "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>";
    for (std::string_view a : authors) {
        out += "<author>";
        appendXmlText(out, a);
        out += "</author>";
    }
    out += "</authors><commentList>";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Comment& n = *notes[i];
        out += "<comment ref=\"";
        appendCellRef(out, n.row, n.col);
        out += "\" authorId=\"";
        appendInteger(out, noteAuthor[i]);
        out += needsSpacePreserve(n.text) ? "\"><text><t xml:space=\"preserve\">" : "\"><text><t>";
        appendXmlText(out, n.text);
        out += "</t></text></comment>";
        // Spilling is checked only after a whole note, so a chunk can pass kChunkSize by up to one
        // note's text.
        if (spill && out.size() >= Deflater::kChunkSize)
            spill(out);
    }
    out += "</commentList></comments>";
}

} // namespace

std::string commentsXml(std::span<const Comment* const> notes)
{
    std::string out;
    // An empty Spill builds the whole part in one string.
    buildCommentsPart(notes, out, {});
    return out;
}

DeflatedMember writeCommentsPart(std::span<const Comment* const> notes, Deflater& deflater)
{
    // Begins in the string the deflater hands out, the same way spillInto continues after each
    // spill.
    std::string out = deflater.buffer();
    buildCommentsPart(notes, out, spillInto(deflater));
    return deflater.finish(std::move(out));
}

std::string notesRelationships(std::size_t sheetNumber)
{
    const std::string n = std::to_string(sheetNumber);
    std::string out;
    // Both Ids are fixed, so each sheet's relationships part holds these two entries once. The
    // targets are relative to the sheet part's folder.
    out += "<Relationship Id=\"rIdNotes\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"../comments";
    out += n;
    out += ".xml\"/><Relationship Id=\"";
    out += kNotesDrawingRelId;
    out += "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" Target=\"../drawings/vmlDrawing";
    out += n;
    out += ".vml\"/>";
    return out;
}

std::string notesContentTypes(const std::vector<std::size_t>& sheetNumbers)
{
    std::string out;
    // With no sheets there is nothing to add. Otherwise the vml default is written once, followed
    // by one override per sheet.
    if (sheetNumbers.empty())
        return out;
    out += "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>";
    for (std::size_t n : sheetNumbers) {
        out += "<Override PartName=\"/";
        out += commentsPartName(n);
        out += "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
    }
    return out;
}

} // namespace sheet::io::xlsx
