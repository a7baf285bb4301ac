#pragma once

#include "sheet/io/xlsx/Deflater.h"
#include "sheet/model/Worksheet.h"

#include <cstddef>
#include <span>
#include <string>

namespace sheet::io::xlsx {

// xl/drawings/vmlDrawingN.vml of sheet N.
std::string vmlDrawingPartName(std::size_t sheetNumber);

// The legacy drawing the spreadsheet application needs to show notes: one hidden note shape per
// note, placed beside its cell. Shape ids come in blocks of 1024 that no two sheets of a workbook
// may share: `firstBlock` is the first free block (1 upward); the blocks used are added to it.
// As text, or streamed through a deflater, as a sheet may hold many notes.
std::string notesVml(std::span<const Comment* const> notes, std::size_t& firstBlock);
DeflatedMember writeNotesVml(std::span<const Comment* const> notes, std::size_t& firstBlock, Deflater& deflater);

} // namespace sheet::io::xlsx
