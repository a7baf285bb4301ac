/*
 * Each array maps a model code, used as an index, to the xlsx word for it. Readers find a code by
 * searching the array, and writers get the word by indexing it, so reordering entries changes what
 * every stored code means. Entry 0 is what StylesReader's indexIn() falls back on for a missing or
 * unknown name.
 */
#pragma once

namespace sheet::io::xlsx {

// The xlsx spellings of the style enumerations, in the order of the model's codes.
inline constexpr const char* kPatterns[] = {"none", "solid", "mediumGray", "darkGray", "lightGray", "darkHorizontal",
                                            "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
                                            "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid",
                                            "lightTrellis", "gray125", "gray0625"};
// The 14 border styles; code 0, "none", draws no line.
inline constexpr const char* kBorderStyles[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double",
                                                "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                                                "mediumDashDotDot", "slantDashDot"};
inline constexpr const char* kHorizontal[] = {"general", "left", "center", "right", "fill", "justify",
                                              "centerContinuous", "distributed"};
// Code 0 is "bottom", so a missing vertical alignment reads as bottom.
inline constexpr const char* kVertical[] = {"bottom", "center", "top", "justify", "distributed"};
inline constexpr const char* kUnderline[] = {"none", "single", "double", "singleAccounting", "doubleAccounting"};
inline constexpr const char* kVertAlign[] = {"baseline", "superscript", "subscript"};

} // namespace sheet::io::xlsx
