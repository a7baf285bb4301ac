#pragma once

#include "sheet/model/Grid.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sheet {

// What a conditional format changes in the look of a cell (a differential format). Each rule
// holds its own, spelt as the .xlsx styles part spells the children of a <dxf>, with colours
// already made plain RGB: it then shows the same in any workbook, whatever its theme.
struct DifferentialFormat {
    std::string font;        // "<font>...</font>", or empty
    std::string numFmt;      // a number format code, when hasNumFmt
    bool hasNumFmt = false;
    std::string rest;        // <fill>, <alignment>, <protection>, <border>, in that order

    bool empty() const { return font.empty() && !hasNumFmt && rest.empty(); }
    friend bool operator==(const DifferentialFormat&, const DifferentialFormat&) = default;
};

using RuleAttributes = std::vector<std::pair<std::string, std::string>>;

// A threshold of a colour scale, data bar or icon set: `type` is "min", "max", "num",
// "percent", "percentile" or "formula"; `value` is a formula when the type says so.
struct RuleThreshold {
    std::string type;
    std::string value;
    bool gte = true;
    friend bool operator==(const RuleThreshold&, const RuleThreshold&) = default;
};

// One rule of a conditional format. Formulas are A1 text without "=", and their relative
// references are counted from the format's anchor cell (see anchorOf).
struct ConditionalRule {
    enum class Visual : std::uint8_t { None, ColorScale, DataBar, IconSet };

    std::string type;             // "cellIs", "expression", "colorScale", "containsText", ...
    std::string op;               // operator of cellIs and the text rules; may be empty
    int priority = 0;             // lower goes first, among the rules of the whole sheet
    bool stopIfTrue = false;
    RuleAttributes attributes;    // the others the rule kind uses: text, rank, percent, timePeriod...
    std::vector<std::string> formulas;
    bool hasFormat = false;
    DifferentialFormat format;
    // Colour scales, data bars and icon sets: their own attributes, thresholds and colours (ARGB).
    Visual visual = Visual::None;
    RuleAttributes visualAttributes;
    std::vector<RuleThreshold> thresholds;
    std::vector<std::uint32_t> colours;

    friend bool operator==(const ConditionalRule&, const ConditionalRule&) = default;
};

struct ConditionalFormat {
    std::vector<CellRect> ranges;
    std::vector<ConditionalRule> rules;
};

// What a cell accepts, and what it says about it. An empty `type` accepts anything (and may
// still show its prompt).
struct DataValidation {
    std::vector<CellRect> ranges;
    std::string type;             // "list", "whole", "decimal", "date", "time", "textLength", "custom"
    std::string op;               // "between" when empty
    std::string errorStyle;       // "stop" when empty
    bool allowBlank = false;
    bool showDropDown = false;    // as the file says it: true HIDES a list's arrow
    bool showInputMessage = false;
    bool showErrorMessage = false;
    std::string errorTitle, error, promptTitle, prompt;
    std::string formula1, formula2;   // A1 text without "=", relative to the anchor cell
    // A list whose items lie beyond its sheet (another sheet, a name), as the literal list
    // ("\"a,b,c\"") of the items it offered: what it becomes in another workbook. Empty when
    // unknown or when the items do not fit a literal list.
    std::string listValues;
};

class Worksheet;

// Fills in listValues of the lists of `sheet` (copies of its validations) that reach beyond it.
void offerListValues(std::vector<DataValidation>& validations, const Worksheet& sheet);

// The cell relative references of a rule's formulas are counted from: the top-left cell of the
// range that starts first (topmost, then leftmost).
CellRect anchorOf(const std::vector<CellRect>& ranges);

// ---- carrying rules with cells (ranges and formulas move together) ----

// Rules touching `block`, ranges clipped to it and counted from its top-left cell; formulas
// counted from the clipped ranges' anchor, in the coordinates of the sheet of grid `grid`.
std::vector<ConditionalFormat> conditionalFormatsIn(const std::vector<ConditionalFormat>& all, const CellRect& block,
                                                    GridLimits grid);
std::vector<DataValidation> dataValidationsIn(const std::vector<DataValidation>& all, const CellRect& block,
                                              GridLimits grid);

// Rules cut by conditionalFormatsIn placed with the block's top-left at (r0, c0): ranges move
// there, formulas by (dRow, dCol) like any pasted formula (#REF! off `grid`). With
// `otherBook`, a rule whose formulas reach beyond their sheet is left out (a list, when it can,
// becomes the literal list of its items): what they need is not in the workbook they land in.
void placeRules(std::vector<ConditionalFormat>& into, const std::vector<ConditionalFormat>& block, RowIndex r0,
                ColIndex c0, long dRow, long dCol, GridLimits grid, bool otherBook);
void placeRules(std::vector<DataValidation>& into, const std::vector<DataValidation>& block, RowIndex r0,
                ColIndex c0, long dRow, long dCol, GridLimits grid, bool otherBook);

// Takes `area` out of every rule's ranges (a paste over it brings its own); rules left with
// no range go.
void removeRulesFrom(std::vector<ConditionalFormat>& all, const CellRect& area, GridLimits grid);
void removeRulesFrom(std::vector<DataValidation>& all, const CellRect& area, GridLimits grid);

// Rows deleted (0-based, sorted, unique): ranges shrink and move up; absolute row references
// follow their rows, relative ones keep their distance from the anchor.
void deleteRowsInRules(std::vector<ConditionalFormat>& all, std::span<const RowIndex> rows, GridLimits grid);
void deleteRowsInRules(std::vector<DataValidation>& all, std::span<const RowIndex> rows, GridLimits grid);

// A whole-sheet copy into a workbook of grid `grid`: ranges clipped to it, formulas checked
// against it; `otherBook` as for placeRules.
std::vector<ConditionalFormat> copiedRules(const std::vector<ConditionalFormat>& all, GridLimits grid, bool otherBook);
std::vector<DataValidation> copiedRules(const std::vector<DataValidation>& all, GridLimits grid, bool otherBook);

} // namespace sheet
