#pragma once

#include <cstddef>

namespace sheet {
class Workbook;
}

namespace sheet::formula::eval {

struct EvaluationCounts {
    std::size_t computed = 0;       // formulas that now carry the value they compute
    std::size_t kept = 0;           // uncomputable, left with the result they had
    std::size_t unresolved = 0;     // uncomputable and without a result: left for recalculation
    std::size_t circular = 0;       // part of a circular reference: #VALUE!
};

// A workbook just read: formulas saved without a result (as scripts write them) are computed in
// their own workbook, so their values can be pasted. Results the file carries are trusted. Dates
// count as the workbook's own date system does (1904 included).
//
// Both evaluate each formula once, in an order found with an explicit stack (no recursion on the
// depth of a chain); a formula on a circular reference gets #VALUE!. A formula that cannot be
// computed here keeps the result it had, or none, and is marked Cell::kRecalculate.
EvaluationCounts computeMissingResults(Workbook& book);

// A workbook about to be written: every formula gets the value it computes where it now stands
// (the 1900 date system, in which results are written).
EvaluationCounts recalculate(Workbook& book);

} // namespace sheet::formula::eval
