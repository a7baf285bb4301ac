/*
 * Turns A1 formula text into BIFF8 formula tokens. compileFormula parses the text with
 * parseFormula into a FormulaNode tree. Emitter then walks the tree in postfix order, writing
 * operands before their operator into `tokens` and array-constant values into `extra`. A class
 * letter passed down the walk (R, V or A) picks which variant of each operand token is written.
 * FormulaLinks, handed to both parser and Emitter, gains entries during compiling; compileFormula
 * rolls these back to a mark if anything throws.
 */
#include "sheet/io/xls/FormulaCompiler.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/io/xls/FormulaParser.h"
#include "sheet/io/xls/FunctionTable.h"
#include "sheet/model/AsciiCase.h"
#include "sheet/model/Cell.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace sheet::io::xls {

namespace {

// Checked on the finished token bytes, after any volatile mark is added; `extra` is not counted.
constexpr std::size_t kMaxTokenBytes = 1800;

// ---- functions without a number in the function table ----

struct ExtraFunction {
    const char* name;
    std::uint8_t minArgs;
    std::uint8_t maxArgs;
    const char* argClasses;
};

// Analysis add-in functions: stored as add-in names (EXTERNNAME) called through function 255.
constexpr ExtraFunction kAddInFunctions[] = {
#include "sheet/io/xls/AddInFunctions.inc"
};

// Functions newer than the file format: stored as "_xlfn." NAME records called through 255.
constexpr ExtraFunction kFutureFunctions[] = {
    {"IFERROR", 2, 2, "VV"},
    {"SUMIFS", 3, 255, "RRV"},
    {"COUNTIFS", 2, 255, "RV"},
    {"AVERAGEIF", 2, 3, "RVR"},
    {"AVERAGEIFS", 3, 255, "RRV"},
};

// Changes ASCII letters only; other bytes, such as UTF-8 sequences, pass through.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return out;
}

template <std::size_t N>
const ExtraFunction* findExtra(const ExtraFunction (&table)[N], std::string_view name)
{
    for (const auto& f : table)
        if (equalsIgnoringAsciiCase(name, f.name))
            return &f;
    return nullptr;
}

// Argument classes repeat: a pattern of "RRV" means R, then R V R V ... for SUMIFS-like lists.
char extraArgClass(const ExtraFunction& f, std::size_t i)
{
    // E.g. SUMIFS with "RRV": i 0, 1 and 2 give R, R and V; i 3 gives argClasses[1 + 2 % 2] = R,
    // and i 4 gives argClasses[1 + 3 % 2] = V. A list that does not repeat reuses its last letter
    // past its end.
    const std::size_t n = std::strlen(f.argClasses);
    if (n == 0)
        return 'R';
    if (i < n)
        return f.argClasses[i];
    if (n >= 2 && f.maxArgs == 255)  // pairs repeat after the first argument
        return f.argClasses[1 + (i - 1) % (n - 1)];
    return f.argClasses[n - 1];
}

using Node = FormulaNode;
using Kind = FormulaNode::Kind;
using ArrayValue = FormulaArrayValue;

// ---- token emitter ----

class Emitter {
public:
    Emitter(FormulaLinks& links) : m_links(links) {}

    // Operands are emitted before the token that uses them, giving a postfix stream.
    void emit(const Node& n, char cls)
    {
        switch (n.kind) {
        case Kind::Number: number(n.number); break;
        case Kind::String: string(n.text); break;
        case Kind::Bool: put8(0x1D); put8(n.boolean ? 1 : 0); break;
        case Kind::Error: put8(0x1C); put8(std::uint8_t(n.error)); break;
        case Kind::Missing: put8(0x16); break;
        case Kind::Ref:
            // A non-negative xti selects the 3-D form, which carries the xti before the row and
            // column.
            if (n.xti >= 0) {
                put8(0x3A + delta(cls));
                put16(std::uint16_t(n.xti));
            } else {
                put8(0x24 + delta(cls));
            }
            put16(std::uint16_t(n.row1));
            put16(colField(n.col1, n.absRow1, n.absCol1));
            break;
        case Kind::Area:
            if (n.xti >= 0) {
                put8(0x3B + delta(cls));
                put16(std::uint16_t(n.xti));
            } else {
                put8(0x25 + delta(cls));
            }
            // Area order: both rows, then both column fields.
            put16(std::uint16_t(n.row1));
            put16(std::uint16_t(n.row2));
            put16(colField(n.col1, n.absRow1, n.absCol1));
            put16(colField(n.col2, n.absRow2, n.absCol2));
            break;
        case Kind::Binary: binary(n, cls); break;
        case Kind::Unary:
            emit(*n.kids[0], valueClass(cls));
            // Any text other than "-" takes the 0x12 token.
            put8(n.text == "-" ? 0x13 : 0x12);
            break;
        case Kind::Percent:
            emit(*n.kids[0], valueClass(cls));
            put8(0x14);
            break;
        case Kind::Paren:
            emit(*n.kids[0], cls);
            put8(0x15);
            break;
        case Kind::Function: function(n, cls); break;
        case Kind::Array: array(n, cls); break;
        }
    }

    bool volatileUsed() const { return m_volatile; }
    std::vector<std::uint8_t> tokens;
    std::vector<std::uint8_t> extra;

private:
    // Class offset added to a base token: R +0, V +0x20, A +0x40. E.g. a plain Ref 0x24 becomes
    // 0x44 as a value and 0x64 in an array formula.
    static std::uint8_t delta(char cls) { return cls == 'R' ? 0x00 : cls == 'V' ? 0x20 : 0x40; }
    // Value operands stay array class inside an array formula.
    static char valueClass(char cls) { return cls == 'A' ? 'A' : 'V'; }
    static std::uint16_t colField(std::uint32_t col, bool absRow, bool absCol)
    {
        // Bit 14 marks a relative column and bit 15 a relative row; e.g. column 3 with neither
        // absolute gives 3 | 0x4000 | 0x8000 = 0xC003.
        return std::uint16_t(col | (absCol ? 0 : 0x4000) | (absRow ? 0 : 0x8000));
    }

    void put8(std::uint8_t v) { tokens.push_back(v); }
    void put16(std::uint16_t v) { le::put16(tokens, v); }

    void number(double v)
    {
        // Whole numbers from 0 to 65535 take the 3-byte integer token. signbit keeps -0 as a
        // double, and 2.5 or 70000 take the 9-byte double token.
        if (v >= 0 && v <= 65535 && v == std::floor(v) && !std::signbit(v)) {
            put8(0x1E);
            put16(std::uint16_t(v));
        } else {
            put8(0x1F);
            le::putDouble(tokens, v);
        }
    }

    // Layout: the count (one byte, or two when wideCount, as array constants use), a flags byte
    // that is 1 if any unit exceeds 0xFF, then one or two bytes per unit.
    static void appendShortString(std::vector<std::uint8_t>& out, const std::string& text, bool wideCount)
    {
        const std::u16string units = utf16::fromUtf8(text);
        if (units.size() > 255)
            throw FormulaUnsupported("string constant longer than 255 characters");
        if (wideCount)
            le::put16(out, std::uint16_t(units.size()));
        else
            out.push_back(std::uint8_t(units.size()));
        bool wide = false;
        for (char16_t u : units)
            if (u > 0xFF)
                wide = true;
        out.push_back(wide ? 1 : 0);
        for (char16_t u : units) {
            out.push_back(std::uint8_t(u));
            if (wide)
                out.push_back(std::uint8_t(u >> 8));
        }
    }

    void string(const std::string& text)
    {
        put8(0x17);
        appendShortString(tokens, text, false);
    }

    void binary(const Node& n, char cls)
    {
        // Space, comma and colon (0x0F to 0x11) are the reference operators; their operands are
        // emitted as references whatever the caller's class.
        static const struct { const char* op; std::uint8_t ptg; } kOps[] = {
            {"+", 0x03}, {"-", 0x04}, {"*", 0x05}, {"/", 0x06}, {"^", 0x07}, {"&", 0x08}, {"<", 0x09}, {"<=", 0x0A},
            {"=", 0x0B}, {">=", 0x0C}, {">", 0x0D}, {"<>", 0x0E}, {" ", 0x0F}, {",", 0x10}, {":", 0x11},
        };
        std::uint8_t ptg = 0;
        for (const auto& o : kOps)
            if (n.text == o.op)
                ptg = o.ptg;
        const bool referenceOp = ptg >= 0x0F;
        const char operandClass = referenceOp ? 'R' : valueClass(cls);
        emit(*n.kids[0], operandClass);
        emit(*n.kids[1], operandClass);
        put8(ptg);
    }

    void arguments(const Node& n, char cls, const std::function<char(std::size_t)>& argClass)
    {
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
            // 'V' follows the caller's class, so arguments inside an array formula stay array
            // class.
            char c = argClass(i);
            if (c == 'V')
                c = valueClass(cls);
            emit(*n.kids[i], c);
        }
    }

    // A function that returns a reference takes the caller's class; any other function gives array
    // or value class.
    static char resultClass(char functionResult, char cls)
    {
        if (functionResult == 'R')
            return cls;
        if (functionResult == 'A')
            return 'A';
        return valueClass(cls);
    }

    void function(const Node& n, char cls)
    {
        std::string name = n.text;
        std::string bare = upper(name);
        // Stripping "_xlfn." lets the prefixed and bare spellings find the same entry.
        if (bare.rfind("_XLFN.", 0) == 0)
            bare = bare.substr(6);
        const std::size_t argc = n.kids.size();

        if (const FunctionInfo* f = functionByName(bare)) {
            if (argc < f->minArgs || argc > f->maxArgs)
                throw FormulaUnsupported(std::string(f->name) + " takes " + std::to_string(f->minArgs) + " to "
                                         + std::to_string(f->maxArgs) + " arguments");
            if (f->isVolatile)
                m_volatile = true;
            // Index 1 gets jump tokens instead of a plain call.
            if (f->index == 1) {
                ifFunction(n, cls, *f);
                return;
            }
            arguments(n, cls, [f](std::size_t i) { return f->argClass(i); });
            const std::uint8_t d = delta(resultClass(f->resultClass, cls));
            // A fixed argument count needs no count byte (0x21 + class); otherwise 0x22 + class
            // carries argc.
            if (f->fixedArgs()) {
                put8(0x21 + d);
                put16(f->index);
            } else {
                put8(0x22 + d);
                put8(std::uint8_t(argc));
                put16(f->index);
            }
            return;
        }
        // Add-in names are looked up first, so a name found in both tables is treated as an
        // add-in.
        const ExtraFunction* extra = findExtra(kAddInFunctions, bare);
        const bool addIn = extra != nullptr;
        if (!extra)
            extra = findExtra(kFutureFunctions, bare);
        if (!extra)
            throw FormulaUnsupported("unknown function " + name);
        // argc + 1 counts the name argument that goes before the real ones.
        if (argc < extra->minArgs || argc > extra->maxArgs || argc + 1 > 255)
            throw FormulaUnsupported(name + ": wrong number of arguments");
        // Both kinds are calls of function 255 whose first argument names the function.
        if (addIn) {
            // The add-in is pushed as the hidden first argument: 0x39 with the two indexes from
            // links, then two zero bytes.
            const auto [ixti, index] = m_links.addInFunction(bare);
            put8(0x39);
            put16(ixti);
            put16(index);
            put16(0);
        } else {
            put8(0x23);
            // Newer functions use a name token holding the 32-bit index of their "_xlfn." name.
            le::put32(tokens, m_links.functionName("_xlfn." + bare));
        }
        arguments(n, cls, [extra](std::size_t i) { return extraArgClass(*extra, i); });
        // E.g. IFERROR(A1,0) writes the name, A1, 0, then 0x22 + class, count 3 and function
        // 0x00FF.
        put8(0x22 + delta(valueClass(cls)));
        put8(std::uint8_t(argc + 1));
        put16(0x00FF);
    }

    // IF keeps jump tokens so that only the chosen branch is evaluated.
    void ifFunction(const Node& n, char cls, const FunctionInfo& f)
    {
        const std::size_t argc = n.kids.size();
        // The condition comes first, then the jump attribute 0x19 0x02 with a 2-byte offset that
        // is filled in once the true branch is known.
        emit(*n.kids[0], valueClass(cls));
        put8(0x19);
        put8(0x02);
        const std::size_t ifData = tokens.size();
        put16(0);
        emit(*n.kids[1], f.argClass(1) == 'V' ? valueClass(cls) : f.argClass(1));
        std::vector<std::size_t> gotos;
        put8(0x19);
        put8(0x08);
        gotos.push_back(tokens.size());
        put16(0);
        // The offset covers the true branch and its goto; e.g. a 3-byte true branch gives 3 + 4 =
        // 7.
        le::set16(tokens.data() + ifData, std::uint16_t(tokens.size() - (ifData + 2)));
        if (argc == 3) {
            emit(*n.kids[2], f.argClass(2) == 'V' ? valueClass(cls) : f.argClass(2));
            put8(0x19);
            put8(0x08);
            gotos.push_back(tokens.size());
            put16(0);
        }
        put8(0x22 + delta(resultClass(f.resultClass, cls)));
        put8(std::uint8_t(argc));
        put16(f.index);
        // Each goto offset is the byte count from after its field to the end of the tokens, minus
        // 1. With one goto and only the 4-byte function token after it, that offset is 3.
        for (std::size_t g : gotos)
            le::set16(tokens.data() + g, std::uint16_t(tokens.size() - (g + 2) - 1));
    }

    void array(const Node& n, char cls)
    {
        // Only the array token and its 7 zero bytes go into tokens; the values are appended to
        // extra.
        put8(cls == 'V' ? 0x40 : 0x60);
        for (int i = 0; i < 7; ++i)
            put8(0);
        const std::size_t cols = n.rows.front().size();
        if (cols > 256 || n.rows.size() > 65536)
            throw FormulaUnsupported("array constant too large");
        // Sizes are stored less one; e.g. {1,2;3,4} stores 1 and 1. The limits above keep both
        // within their fields.
        extra.push_back(std::uint8_t(cols - 1));
        le::put16(extra, std::uint16_t(n.rows.size() - 1));
        for (const auto& row : n.rows)
            for (const ArrayValue& v : row) {
                switch (v.type) {
                case ArrayValue::Number:
                    // Each value is a type byte and 8 bytes, except strings, which carry a 2-byte
                    // count, flags and characters.
                    extra.push_back(0x01);
                    le::putDouble(extra, v.number);
                    break;
                case ArrayValue::String:
                    extra.push_back(0x02);
                    appendShortString(extra, v.text, true);
                    break;
                case ArrayValue::Bool:
                    extra.push_back(0x04);
                    extra.push_back(v.boolean ? 1 : 0);
                    extra.insert(extra.end(), 7, 0);
                    break;
                case ArrayValue::Error:
                    extra.push_back(0x10);
                    extra.push_back(std::uint8_t(v.error));
                    extra.insert(extra.end(), 7, 0);
                    break;
                }
            }
    }

    FormulaLinks& m_links;
    // Set by any volatile function in the tree and read after the walk.
    bool m_volatile = false;
};

} // namespace

CompiledFormula compileFormula(std::string_view a1, FormulaLinks& links, bool arrayFormula)
{
    // The mark is taken before parsing, so links added by the parser are undone too.
    const FormulaLinks::Mark mark = links.mark();
    try {
        const auto root = parseFormula(a1, links);
        Emitter emitter(links);
        emitter.emit(*root, arrayFormula ? 'A' : 'V');
        CompiledFormula out;
        out.tokens = std::move(emitter.tokens);
        if (emitter.volatileUsed()) {
            // A leading volatile mark makes the formula recalculate on every change.
            const std::uint8_t volatileMark[] = {0x19, 0x01, 0x00, 0x00};
            // The mark is inserted at the front; the jump offsets written by ifFunction are
            // relative, so they stay valid.
            out.tokens.insert(out.tokens.begin(), std::begin(volatileMark), std::end(volatileMark));
        }
        out.extra = std::move(emitter.extra);
        if (out.tokens.size() > kMaxTokenBytes)
            throw FormulaUnsupported("formula too long for the file format");
        return out;
    } catch (...) {
        links.rollback(mark);
        throw;
    }
}

} // namespace sheet::io::xls
