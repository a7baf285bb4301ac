#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"

#include <string>
#include <string_view>

namespace sheet {

class Worksheet;

// The text a cell shows: its value (a formula's cached result) under its number format;
// "TRUE"/"FALSE" for booleans, the error text for errors, empty for blanks.
std::string displayText(const Worksheet& sheet, const Cell& cell);

// Width in pixels of text in the default font (Calibri 11 at 96 dpi); East Asian wide and
// full-width characters count as two digits. For text of several lines, its longest line.
int textPixels(std::string_view utf8);

// The column width (in the unit the files store, characters of the default font plus padding)
// that shows `pixels` of text; capped at 255 characters.
double columnWidthForPixels(int pixels);

// AutoFit of the columns of `rect`, measured on the cells of `rect`'s rows: each column holding
// something shown gets the width of its widest text; empty columns keep their width. Cells
// inside merged areas are not measured.
void autofitColumns(Worksheet& sheet, const CellRect& rect);

} // namespace sheet
