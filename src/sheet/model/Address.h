#pragma once

#include "sheet/model/Grid.h"

#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// "A", "Z", "AA", ... for 0-based column c.
std::string columnLetters(ColIndex c);

// Column letters (either case) to a 0-based index; nullopt for anything else or beyond XFD.
std::optional<ColIndex> parseColumnLetters(std::string_view letters);

struct CellAddress {
    RowIndex row = 0;
    ColIndex col = 0;
    bool absRow = false;
    bool absCol = false;
};

// "B7", "$B$7", "b$7": one cell, 0-based result; nullopt when the text is not exactly that.
std::optional<CellAddress> parseCellAddress(std::string_view text);

// A1 text of a 0-based cell, with "$" where asked ("$D$120").
std::string cellAddressText(RowIndex row, ColIndex col, bool absRow = false, bool absCol = false);

} // namespace sheet
