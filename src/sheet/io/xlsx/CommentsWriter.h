#pragma once

#include "sheet/io/xlsx/Deflater.h"
#include "sheet/model/Worksheet.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xlsx {

// Relationship id of a sheet's notes drawing, named by its <legacyDrawing>.
inline constexpr std::string_view kNotesDrawingRelId = "rIdNotesVml";

// The notes an .xlsx sheet can show: on the grid, one a cell (the later one where two share a
// cell), in cell order.
std::vector<const Comment*> writableComments(const Worksheet& sheet);

// <legacyDrawing> for a sheet that has notes to show; nothing otherwise. Comes after the
// sheet's hyperlinks and page setup.
void appendLegacyDrawing(std::string& out, const Worksheet& sheet);

// xl/commentsN.xml of sheet N: authors, then each note's text; streamed, as a sheet may hold
// many notes.
std::string commentsPartName(std::size_t sheetNumber);
std::string commentsXml(std::span<const Comment* const> notes);
DeflatedMember writeCommentsPart(std::span<const Comment* const> notes, Deflater& deflater);

// For writers that stream: hands the text built so far to the deflater, leaving `out` an empty
// buffer to go on in.
using Spill = std::function<void(std::string&)>;
inline Spill spillInto(Deflater& deflater)
{
    return [&deflater](std::string& out) {
        deflater.add(std::move(out));
        out = deflater.buffer();
    };
}

// Relationship elements of sheet N's notes, to sit in the sheet's relationships part.
std::string notesRelationships(std::size_t sheetNumber);
// Content-type entries for the notes of the given sheets.
std::string notesContentTypes(const std::vector<std::size_t>& sheetNumbers);

} // namespace sheet::io::xlsx
