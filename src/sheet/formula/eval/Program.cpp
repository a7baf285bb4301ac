/*
 * Turns a formula's A1 text into a Program. The text is first tokenized, and expandNames splices
 * each defined name in as a parenthesized run of tokens. A shunting-yard pass then emits postfix
 * instructions, while operators, parentheses and pending function calls wait on the ops stack.
 * Literal tokens become entries of Program::constants through constantOf and are pushed by index.
 * References are resolved to a sheet index and a rectangle at compile time. Any construct the
 * program cannot carry makes compile return false.
 */
#include "sheet/formula/eval/Program.h"

#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaReference.h"
#include "sheet/formula/eval/Functions.h"
#include "sheet/model/Workbook.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace sheet::formula::eval {

namespace {

// An entry of the operator stack: a parenthesis, a function call that counts its arguments in argc
// with fn from functionId, or a unary or binary operator waiting with its precedence.
struct Pending {
    enum class Kind : std::uint8_t { Paren, Func, Unary, Binary } kind;
    Op op = Op::Add;
    int prec = 0;
    int fn = 0;
    std::uint32_t argc = 0;
};

// Comparisons fall to 0 and so bind loosest. Unary minus is pushed at 5, above Pow, so -2^2
// compiles to Push 2, Neg, Push 2, Pow and gives 4.
int precedence(Op op)
{
    switch (op) {
    case Op::Pow: return 4;
    case Op::Mul: case Op::Div: return 3;
    case Op::Add: case Op::Sub: return 2;
    case Op::Concat: return 1;
    default: return 0;
    }
}

bool binaryOp(std::string_view t, Op& op)
{
    if (t == "+") op = Op::Add;
    else if (t == "-") op = Op::Sub;
    else if (t == "*") op = Op::Mul;
    else if (t == "/") op = Op::Div;
    else if (t == "^") op = Op::Pow;
    else if (t == "&") op = Op::Concat;
    else if (t == "=") op = Op::Eq;
    else if (t == "<>") op = Op::Ne;
    else if (t == "<") op = Op::Lt;
    else if (t == "<=") op = Op::Le;
    else if (t == ">") op = Op::Gt;
    else if (t == ">=") op = Op::Ge;
    else return false;
    return true;
}

// False fails the whole compile. A reference that parses but is Invalid or lies outside the grid
// still succeeds, as a #REF! constant.
bool constantOf(const Token& t, const Workbook& book, std::uint32_t ownSheet, Value& out)
{
    switch (t.kind) {
    case TokenKind::Number: {
        double v = 0;
        // The whole token must parse as a double; any text left after the number fails.
        const auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        if (ec != std::errc() || p != t.text.data() + t.text.size())
            return false;
        out = Value::num(v);
        return true;
    }
    case TokenKind::String: {
        // The text includes its quotes. The loop copies what lies between them and collapses each
        // doubled quote, so the token "a""b" yields a"b.
        if (t.text.size() < 2)
            return false;
        std::string s;
        for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
            s += t.text[i];
            if (t.text[i] == '"' && i + 2 < t.text.size() && t.text[i + 1] == '"')
                ++i;
        }
        out = Value::str(std::move(s));
        return true;
    }
    case TokenKind::Boolean:
        // Any boolean text other than TRUE, in any letter case, counts as false.
        out = Value::boo(upperAscii(t.text) == "TRUE");
        return true;
    case TokenKind::Error: {
        ErrorCode e;
        if (!parseErrorText(upperAscii(t.text).c_str(), e))
            return false;
        out = Value::err(e);
        return true;
    }
    case TokenKind::Reference: {
        auto ref = parseReference(t.text);
        if (!ref || ref->external() || ref->threeD())
            return false;
        std::uint32_t sheet = ownSheet;
        // Without a sheet prefix the reference belongs to the formula's own sheet. A named sheet
        // that does not exist fails the compile instead of giving #REF!.
        if (!ref->prefix.empty()) {
            const Worksheet* ws = book.findSheet(ref->sheetName());
            if (!ws)
                return false;
            sheet = std::uint32_t(book.indexOf(*ws));
        }
        if (ref->shape == RefShape::Invalid) {
            out = Value::err(ErrorCode::Ref);
            return true;
        }
        normalise(*ref);
        const GridLimits g = book.grid();
        if (!insideGrid(*ref, g)) {
            out = Value::err(ErrorCode::Ref);
            return true;
        }
        CellRect rect{RowIndex(ref->first.row), ColIndex(ref->first.col), RowIndex(ref->last.row), ColIndex(ref->last.col)};
        // Whole-column references span every row of the grid and whole-row references every
        // column, so A:A covers rows 0 to g.rows - 1.
        if (ref->shape == RefShape::Columns) {
            rect.firstRow = 0;
            rect.lastRow = g.rows - 1;
        } else if (ref->shape == RefShape::Rows) {
            rect.firstCol = 0;
            rect.lastCol = g.cols - 1;
        }
        out = Value::ref(sheet, rect);
        return true;
    }
    default:
        return false;
    }
}

// A reference inside a defined name must not depend on the cell that uses the name: it names
// its sheet and is absolute in every coordinate its shape uses.
bool fixedReference(std::string_view text)
{
    const auto ref = parseReference(text);
    // Without a sheet prefix, a reference would resolve to the sheet of whichever cell uses the
    // name.
    if (!ref || ref->prefix.empty())
        return false;
    // An Invalid reference compiles to #REF! wherever it is used, so it cannot vary with the cell.
    if (ref->shape == RefShape::Invalid)
        return true;
    // Column-only references need only absolute columns and row-only ones only absolute rows:
    // Sheet1!$A:$B passes, Sheet1!$A1 does not.
    const bool rows = ref->shape != RefShape::Columns;
    const bool cols = ref->shape != RefShape::Rows;
    for (const RefEnd& e : {ref->first, ref->last})
        if ((rows && !e.absRow) || (cols && !e.absCol))
            return false;
    return true;
}

constexpr std::size_t kNameDepth = 16;          // a longer chain of names is taken for a cycle
// A name used several times inside another name multiplies the tokens at each level, so expansion
// fails once the output passes this count.
constexpr std::size_t kExpandedTokens = 8192;

// Puts each defined name's formula, in parentheses, where the name stands; names inside names
// too, with an explicit stack. False when a name is unknown here or its formula uses what it
// cannot carry along.
bool expandNames(std::vector<Token>& tokens, const Workbook& book, std::uint32_t ownSheet)
{
    if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == TokenKind::Name; }))
        return true;
    struct Level {
        std::vector<Token> tokens;
        std::size_t next = 0;
    };
    std::vector<Token> out;
    std::vector<Level> stack;
    stack.push_back({std::move(tokens), 0});
    const Worksheet* sheet = &book.sheet(ownSheet);
    while (!stack.empty()) {
        Level& level = stack.back();
        // A finished name level closes its parenthesis. The bottom level opened none, so nothing
        // is added when it pops.
        if (level.next == level.tokens.size()) {
            stack.pop_back();
            if (!stack.empty())
                out.push_back({TokenKind::CloseParen, ")"});
            continue;
        }
        const Token t = level.tokens[level.next++];
        if (out.size() > kExpandedTokens)
            return false;
        // References coming from any name level must be fixed, because the compiled program serves
        // whichever cell uses the name.
        if (stack.size() > 1 && t.kind == TokenKind::Reference && !fixedReference(t.text))
            return false;
        if (t.kind != TokenKind::Name) {
            out.push_back(t);
            continue;
        }
        const DefinedName* name = book.findName(t.text, sheet);
        // An unknown name fails the compile rather than becoming #NAME?.
        if (!name)
            return false;
        // Once 17 levels are open (the formula and 16 names), a further name becomes a #NAME?
        // token instead of expanding, which ends any cycle of names.
        if (stack.size() > kNameDepth) {
            out.push_back({TokenKind::Error, "#NAME?"});
            continue;
        }
        // The parentheses keep the name's formula one operand: with X defined as 1+2, X*3 becomes
        // (1+2)*3, giving 9, not 7.
        out.push_back({TokenKind::OpenParen, "("});
        stack.push_back({tokenize(name->formula), 0});
    }
    tokens = std::move(out);
    return true;
}

} // namespace

bool compile(std::string_view a1, const Workbook& book, std::uint32_t ownSheet, Program& out)
{
    out.code.clear();
    out.constants.clear();
    out.refs.clear();
    out.isVolatile = false;

    std::vector<Token> tokens = tokenize(a1);
    if (!expandNames(tokens, book, ownSheet))
        return false;
    std::vector<Pending> ops;
    // True wherever the next token must start an operand: at the start, and after an operator, an
    // open parenthesis or a comma. It tells unary from binary minus and marks empty arguments.
    bool expectOperand = true;
    bool spaceBefore = false;

    auto emit = [&](const Pending& p) {
        if (p.kind == Pending::Kind::Unary || p.kind == Pending::Kind::Binary)
            out.code.push_back({p.op});
    };
    // Pops operators down to the nearest parenthesis or function.
    auto popOperators = [&](int minPrec) {
        // Equal precedence is popped too, which makes every binary operator left-associative:
        // 2^3^2 runs as (2^3)^2.
        while (!ops.empty() && (ops.back().kind == Pending::Kind::Unary || ops.back().kind == Pending::Kind::Binary)
               && ops.back().prec >= minPrec) {
            emit(ops.back());
            ops.pop_back();
        }
    };

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::Space) {
            spaceBefore = true;
            continue;
        }
        const bool startsOperand = t.kind == TokenKind::Number || t.kind == TokenKind::String
            || t.kind == TokenKind::Boolean || t.kind == TokenKind::Error || t.kind == TokenKind::Reference
            || t.kind == TokenKind::Function || t.kind == TokenKind::OpenParen;
        if (spaceBefore && !expectOperand && startsOperand)
            return false;   // the intersection operator
        spaceBefore = false;

        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Boolean:
        case TokenKind::Error:
        case TokenKind::Reference: {
            if (!expectOperand)
                return false;
            Value v;
            if (!constantOf(t, book, ownSheet, v))
                return false;
            // The evaluator walks refs, in formula order, to find the cells a formula reads.
            if (v.isRef())
                out.refs.push_back(std::uint32_t(out.constants.size()));
            out.code.push_back({Op::Push, 0, std::uint32_t(out.constants.size())});
            out.constants.push_back(std::move(v));
            expectOperand = false;
            break;
        }
        case TokenKind::Function: {
            if (!expectOperand || i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::OpenParen)
                return false;
            std::string name = upperAscii(t.text);
            // The longer prefix is tried first. Otherwise stripping _XLFN. would leave _XLWS. in
            // front, and that would no longer match either prefix.
            for (std::string_view prefix : {"_XLFN._XLWS.", "_XLFN."})
                if (name.starts_with(prefix))
                    name.erase(0, prefix.size());
            const int fn = functionId(name);
            if (fn < 0)
                return false;
            if (functionIsVolatile(fn))
                out.isVolatile = true;
            ops.push_back({Pending::Kind::Func, Op::Call, 0, fn, 0});
            // The open parenthesis after the function name is consumed here; the Func entry stands
            // in for it.
            ++i;
            expectOperand = true;
            break;
        }
        case TokenKind::OpenParen:
            if (!expectOperand)
                return false;
            ops.push_back({Pending::Kind::Paren});
            break;
        case TokenKind::Operator: {
            if (expectOperand) {
                // A leading minus becomes Neg at precedence 5, and a leading + or @ is dropped.
                if (t.text == "-")
                    ops.push_back({Pending::Kind::Unary, Op::Neg, 5});
                else if (t.text != "+" && t.text != "@")
                    return false;
                break;
            }
            // Percent is postfix: it flushes only pending unary operators and is emitted at once,
            // so -50% runs as Neg then Percent. An operand is still in hand afterwards.
            if (t.text == "%") {
                popOperators(5);
                out.code.push_back({Op::Percent});
                break;
            }
            Op op;
            if (!binaryOp(t.text, op))
                return false;
            popOperators(precedence(op));
            ops.push_back({Pending::Kind::Binary, op, precedence(op)});
            expectOperand = true;
            break;
        }
        case TokenKind::Separator: {
            if (t.text != ",")
                return false;
            popOperators(0);
            if (ops.empty() || ops.back().kind != Pending::Kind::Func)
                return false;   // a union
            // An empty argument, as in F(1,,2), is pushed as a Missing constant so the function
            // still sees its position.
            if (expectOperand)
                out.code.push_back({Op::Push, 0, std::uint32_t(out.constants.size())}), out.constants.push_back(Value::missing());
            ++ops.back().argc;
            expectOperand = true;
            break;
        }
        case TokenKind::CloseParen: {
            popOperators(0);
            if (ops.empty())
                return false;
            Pending p = ops.back();
            ops.pop_back();
            if (p.kind == Pending::Kind::Paren) {
                if (expectOperand)
                    return false;
            } else {
                // After a comma, an empty last argument becomes Missing. With no comma and no
                // operand, as in TODAY(), the call has zero arguments. So F(1,) calls with 2 and
                // F(1) with 1.
                if (expectOperand && p.argc > 0) {
                    out.code.push_back({Op::Push, 0, std::uint32_t(out.constants.size())});
                    out.constants.push_back(Value::missing());
                    ++p.argc;
                } else if (!expectOperand) {
                    ++p.argc;
                }
                out.code.push_back({Op::Call, std::uint16_t(p.fn), p.argc});
            }
            expectOperand = false;
            break;
        }
        default:
            return false;   // names, array constants, anything unknown
        }
    }
    // A formula that ends on an operator, on a comma or on nothing fails here. Unclosed
    // parentheses or calls are left in ops and fail the final test.
    if (expectOperand)
        return false;
    popOperators(0);
    return ops.empty() && !out.code.empty();
}

} // namespace sheet::formula::eval
