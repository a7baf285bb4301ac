#pragma once

#include "sheet/io/xlsx/XlsxPackage.h"
#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/Worksheet.h"

#include <set>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// A comments part (xl/commentsN.xml) into notes: authors by index, each note's text with rich
// runs joined into plain text and phonetic guides left out. Notes off the grid or naming no cell
// are dropped; texts are cut to what a cell can hold.
class CommentsReader : public XmlHandler {
public:
    explicit CommentsReader(std::vector<Comment>& out) : m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

private:
    enum class In : std::uint8_t { Nothing, Author, NoteText };

    std::vector<Comment>& m_out;
    std::vector<std::string> m_authors;
    std::string m_text;
    In m_in = In::Nothing;
    bool m_inNote = false;
    bool m_noteValid = false;
    int m_phonetic = 0;
    Comment m_note;
    std::size_t m_authorId = 0;
};

// Gives `ws` the notes of the comments part its sheet part's relationships name. A missing or
// damaged part costs only the notes; a part that an earlier sheet already used (`seen`) is not read
// again. Throws only what stops the whole file (limits, I/O).
void readSheetComments(XlsxPackage& package, const std::string& sheetPart, Worksheet& ws, std::set<std::string>& seen);

} // namespace sheet::io::xlsx
