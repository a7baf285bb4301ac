#pragma once

#include "sheet/model/Grid.h"

#include <optional>
#include <string>
#include <string_view>

namespace sheet::formula {

enum class RefShape : unsigned char {
    Cell,     // A1
    Area,     // A1:B2
    Rows,     // 1:3 (whole rows; columns unused)
    Columns,  // A:C (whole columns; rows unused)
    Invalid,  // #REF!, as in Sheet1!#REF!
};

// One end of a reference, 0-based. Signed so that a shift may push it off the grid.
struct RefEnd {
    long row = 0;
    long col = 0;
    bool absRow = false;
    bool absCol = false;
};

// A parsed Reference token. `prefix` is the sheet part exactly as written, "!" included
// ("Sheet1!", "'My Sheet'!", "[1]Sheet1!"), or empty.
struct Reference {
    std::string_view prefix;
    RefShape shape = RefShape::Cell;
    RefEnd first;
    RefEnd last;  // equals `first` for a single cell

    bool external() const;                 // names another workbook ("[1]...", a path)
    bool threeD() const;                   // spans sheets: Sheet1:Sheet3!A1
    std::string sheetName() const;         // the sheet the prefix names, unquoted; empty if none
};

// Length of the reference body (A1, $A$1:B2, A:C, 1:3, #REF!) starting at `pos` of `text`, or 0
// when none starts there or it runs on into a longer name ("A1B", "LOG10(").
std::size_t scanReferenceBody(std::string_view text, std::size_t pos);

// Parses the text of a Reference token; nullopt for text that is not one.
std::optional<Reference> parseReference(std::string_view text);

// Makes first run top-left to last; the "$" flags travel with their coordinates.
void normalise(Reference& ref);

// Whether every coordinate the shape uses lies inside `grid`.
bool insideGrid(const Reference& ref, GridLimits grid);

// A1 text of the reference, prefix included; "#REF!" in place of the body when Invalid.
std::string referenceText(const Reference& ref);

// The prefix that names `sheetName` in a reference, "!" included: "Data!", "汇总!", and quoted
// where the name would otherwise not read back ("'My Sheet'!", "'2019'!", "'A1'!", "'Sam''s'!").
std::string sheetPrefixText(std::string_view sheetName);

} // namespace sheet::formula
