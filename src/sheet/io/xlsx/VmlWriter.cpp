/*
 * Builds the VML drawing that holds one hidden note shape per comment of a sheet. buildNotesVml
 * writes the idmap of shape id blocks the sheet claims, one shared textbox shape type, then each
 * shape with its position in points and its cell anchor. It then advances firstBlock past the
 * blocks used, so the next sheet's ids start after them. notesVml keeps everything in a string.
 * writeNotesVml passes a spill callback that hands text to the deflater whenever the buffer
 * reaches a chunk.
 */
#include "sheet/io/xlsx/VmlWriter.h"

#include "sheet/io/xlsx/CommentsWriter.h"
#include "sheet/io/xlsx/XmlOut.h"

#include <algorithm>

namespace sheet::io::xlsx {

namespace {

// Shapes of one id block: ids n*1024+1 .. n*1024+1023.
constexpr std::size_t kShapesPerBlock = 1023;
// A note's box: two columns wide, four rows high, as the application draws a new note.
constexpr ColIndex kBoxCols = 2;
constexpr RowIndex kBoxRows = 4;

void buildNotesVml(std::span<const Comment* const> notes, std::size_t& firstBlock, std::string& out, const Spill& spill)
{
    // At least one block is claimed, even with no notes. For example, 1023 notes take one block
    // and 1024 notes take two.
    const std::size_t blocks = std::max<std::size_t>(1, (notes.size() + kShapesPerBlock - 1) / kShapesPerBlock);
    out += "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
           "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"";
    for (std::size_t b = 0; b < blocks; ++b) {
        if (b)
            out += ',';
        appendInteger(out, firstBlock + b);
    }
    out += "\"/></o:shapelayout>"
           "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
           "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const Comment& n = *notes[k];
        // The box sits to the right of its cell and a row above it, kept inside the grid.
        const ColIndex left = std::min<ColIndex>(n.col + 1, kXlsxGrid.cols - 1 - kBoxCols);
        const RowIndex top = std::min<RowIndex>(n.row == 0 ? 0 : n.row - 1, kXlsxGrid.rows - 1 - kBoxRows);
        out += "<v:shape id=\"_x0000_s";
        // Ids skip 0 within each block. With firstBlock 1, note 0 gets 1025 and note 1022 gets
        // 2047, while note 1023 moves to block 2 and gets 2049.
        appendInteger(out, (firstBlock + k / kShapesPerBlock) * 1024 + 1 + k % kShapesPerBlock);
        out += "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:";
        // The offsets are in points, assuming 48 pt columns and 15 pt rows; the cell anchor below
        // places the box in the grid.
        appendNumber(out, 59.25 + 48.0 * double(n.col));
        out += "pt;margin-top:";
        appendNumber(out, 1.5 + 15.0 * double(top));
        out += "pt;width:108pt;height:59.25pt;z-index:";
        appendInteger(out, k + 1);
        out += ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
               "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
               "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
               "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
        appendInteger(out, left);
        out += ", 15, ";
        appendInteger(out, top);
        // For a note on the first row, the box starts at the top row with row offset 2 instead of
        // 10.
        out += n.row == 0 ? ", 2, " : ", 10, ";
        appendInteger(out, left + kBoxCols);
        out += ", 15, ";
        appendInteger(out, top + kBoxRows);
        out += ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>";
        appendInteger(out, n.row);
        out += "</x:Row><x:Column>";
        appendInteger(out, n.col);
        out += "</x:Column></x:ClientData></v:shape>";
        // The check runs after each shape. notesVml passes an empty callback, so its text stays
        // whole.
        if (spill && out.size() >= Deflater::kChunkSize)
            spill(out);
    }
    out += "</xml>";
    // The counter moves only after the sheet is written, by the number of blocks the idmap listed.
    firstBlock += blocks;
}

} // namespace

std::string vmlDrawingPartName(std::size_t sheetNumber)
{
    return "xl/drawings/vmlDrawing" + std::to_string(sheetNumber) + ".vml";
}

std::string notesVml(std::span<const Comment* const> notes, std::size_t& firstBlock)
{
    std::string out;
    buildNotesVml(notes, firstBlock, out, {});
    return out;
}

DeflatedMember writeNotesVml(std::span<const Comment* const> notes, std::size_t& firstBlock, Deflater& deflater)
{
    std::string out = deflater.buffer();
    buildNotesVml(notes, firstBlock, out, spillInto(deflater));
    return deflater.finish(std::move(out));
}

} // namespace sheet::io::xlsx
