#pragma once

#include "sheet/formula/eval/Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sheet {
class Workbook;
}

namespace sheet::formula::eval {

enum class Op : std::uint8_t {
    Push,      // constants[arg]
    Neg, Percent,
    Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge,
    Call,      // function `fn` with `arg` arguments from the stack
};

struct Instr {
    Op op;
    std::uint16_t fn = 0;
    std::uint32_t arg = 0;
};

// A formula in postfix order, ready to run on a value stack. References are resolved to sheets
// of the workbook it was compiled in.
struct Program {
    std::vector<Instr> code;
    std::vector<Value> constants;
    std::vector<std::uint32_t> refs;   // indexes of the Ref constants, in formula order
    bool isVolatile = false;           // TODAY(), NOW(): computed, but stale tomorrow
};

// Compiles A1 text (without "=") of a formula on sheet `ownSheet`. False when the formula uses
// something this evaluator does not compute: an unknown function, an undefined name or one whose
// references depend on the cell that uses it, a link to another workbook, a 3-D reference, an
// array constant, a union or intersection. Works through the tokens with explicit stacks, so
// nesting depth costs no call depth.
bool compile(std::string_view a1, const Workbook& book, std::uint32_t ownSheet, Program& out);

} // namespace sheet::formula::eval
