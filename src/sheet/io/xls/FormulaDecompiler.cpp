#include "sheet/io/xls/FormulaDecompiler.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/io/xls/FormulaText.h"
#include "sheet/io/xls/FunctionTable.h"
#include "sheet/io/xls/TextDecoder.h"
#include "sheet/model/Address.h"
#include "sheet/model/Cell.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sheet::io::xls {

namespace {

// Binding strength of what an operand's text ends with, for deciding on parentheses.
enum Prec : int {
    // Higher binds tighter. binary parenthesizes a left operand whose level is below the
    // operator's and a right operand at or below it. So tokens 1 2 - 3 - print as 1-2-3, while 1 2
    // 3 - - print as 1-(2-3).
    kCompare = 20,
    kConcat = 30,
    kAdd = 40,
    kMul = 50,
    kPower = 60,
    kPercent = 65,
    kUnary = 70,
    kUnion = 80,
    kIsect = 85,
    kRange = 90,
    kAtom = 100,
};

// A byte reader with bounds checks. Every read calls need first, so a truncated token stream
// throws FormulaUnsupported instead of reading past the span.
class TokenCursor {
public:
    TokenCursor(ByteSpan data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    std::size_t pos() const { return m_pos; }
    void need(std::size_t n) const
    {
        // Written as size minus position so that a huge n cannot overflow the test. The position
        // never passes the size, because every advance is checked first.
        if (m_data.size() - m_pos < n)
            throw FormulaUnsupported("formula tokens end early");
    }
    std::uint8_t u8()
    {
        need(1);
        return m_data[m_pos++];
    }
    std::uint16_t u16()
    {
        need(2);
        const auto v = le::get16(m_data.data() + m_pos);
        m_pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        need(4);
        const auto v = le::get32(m_data.data() + m_pos);
        m_pos += 4;
        return v;
    }
    double f64()
    {
        need(8);
        const double v = le::getDouble(m_data.data() + m_pos);
        m_pos += 8;
        return v;
    }
    void skip(std::size_t n)
    {
        need(n);
        m_pos += n;
    }
    // Characters after a count: flags byte, then 8-bit or UTF-16 code units.
    std::string chars(std::size_t count)
    {
        // Bit 0 of the flags byte selects 16-bit units. For example, count 3 with the bit set
        // needs 6 bytes, and without it needs 3.
        const bool high = u8() & 0x01;
        const std::size_t bytes = high ? count * 2 : count;
        need(bytes);
        std::string out;
        if (high)
            utf16::appendUtf16le(out, m_data.data() + m_pos, count);
        else
            utf16::appendLatin1(out, m_data.data() + m_pos, count);
        m_pos += bytes;
        return out;
    }

private:
    ByteSpan m_data;
    std::size_t m_pos = 0;
};

// The constructor checks rgce against this bound before any token is read.
constexpr std::size_t kMaxTokenBytes = 1800;

using Piece = FormulaTemplate::Piece;

// Bit 13 is the sign of a 14-bit BIFF5 row offset. 0x3FFF becomes 0xFFFFFFFF, which is -1 in
// unsigned arithmetic, while 0x1FFF is unchanged.
std::uint32_t signExtend14(std::uint32_t v) { return (v & 0x2000) ? (v | 0xFFFFC000u) : v; }

// Text of one reference, relative parts resolved against (row, col) where the piece says so.
std::string referenceText(const Piece& p, RowIndex row, ColIndex col)
{
    const std::uint32_t rowMask = p.biff5 ? 0x3FFF : 0xFFFF;
    const auto resolveRow = [&](std::uint32_t r, bool rel) {
        // Pieces that are not relative tokens, and absolute parts of relative ones, keep their
        // stored value.
        if (!p.relative || !rel)
            return r;
        const std::uint32_t offset = p.biff5 ? signExtend14(r) : std::uint32_t(std::int32_t(std::int16_t(r)));
        // The offset is added unsigned and masked, so it wraps around the sheet. For example,
        // BIFF8 offset 0xFFFF at row 0 gives (0 + 0xFFFFFFFF) & 0xFFFF = 65535, the last row.
        return (row + offset) & rowMask;
    };
    const auto resolveCol = [&](std::uint32_t c, bool rel) {
        if (!p.relative || !rel)
            return c;
        // The column offset is a signed byte. At column 2, a stored 0xFE (-2) gives column 0.
        return (col + std::uint32_t(std::int32_t(std::int8_t(c)))) & 0xFF;
    };
    const std::uint32_t row1 = resolveRow(p.r1, p.r1Rel), col1 = resolveCol(p.c1, p.c1Rel);
    if (!p.area)
        return cellAddressText(row1, col1, !p.r1Rel, !p.c1Rel);
    const std::uint32_t row2 = resolveRow(p.r2, p.r2Rel), col2 = resolveCol(p.c2, p.c2Rel);
    const auto colText = [](std::uint32_t c, bool rel) { return (rel ? "" : "$") + columnLetters(c); };
    const auto rowText = [](std::uint32_t r, bool rel) { return (rel ? "" : "$") + std::to_string(r + 1); };
    // An area covering every row prints as a column range such as A:C, and one covering every
    // column prints as a row range such as 1:5. The column test comes first, so an area covering
    // the whole sheet prints as columns.
    if (row1 == 0 && row2 == rowMask)
        return colText(col1, p.c1Rel) + ":" + colText(col2, p.c2Rel);
    if (col1 == 0 && col2 == 0xFF)
        return rowText(row1, p.r1Rel) + ":" + rowText(row2, p.r2Rel);
    return cellAddressText(row1, col1, !p.r1Rel, !p.c1Rel) + ":" + cellAddressText(row2, col2, !p.r2Rel, !p.c2Rel);
}

// Operand texts are kept as a tree of pieces and flattened once at the end: joining strings at
// every operator would copy the growing text again for each token.
class Decompiler {
public:
    // m_extra is shared by every array-constant and MemArea token and is consumed in token order.
    // Each such token must read exactly its own share, or the later ones read the wrong bytes.
    Decompiler(ByteSpan rgce, ByteSpan extra, const FormulaLinks& links, TokenDialect dialect)
        : m_tokens(rgce), m_extra(extra), m_links(links), m_dialect(dialect)
    {
        if (rgce.size() > kMaxTokenBytes)
            throw FormulaUnsupported("formula tokens longer than the file format allows");
    }

    // An empty rgce leaves the stack empty, and leftover operands (for example, tokens 1 2 with no
    // operator) leave two entries. Both cases throw.
    FormulaTemplate run()
    {
        while (!m_tokens.atEnd())
            step();
        if (m_stack.size() != 1)
            throw FormulaUnsupported("formula tokens do not form one expression");
        return flatten(m_stack.back().node);
    }

private:
    // Each item links either to another node (child >= 0) or holds a literal or relative piece.
    // The item vector keeps text and children in output order.
    struct Item {
        int child = -1;  // a node, or else the piece
        Piece piece;
    };
    struct Node {
        std::vector<Item> items;
    };
    // A stack entry: the root node of an operand's text and the Prec of its outermost operator.
    // The next operator reads that level to decide on parentheses.
    struct Operand {
        int node;
        int prec;
    };

    // Nodes are referred to by index, because growing m_nodes would invalidate references and
    // pointers.
    int newNode()
    {
        m_nodes.emplace_back();
        return int(m_nodes.size() - 1);
    }
    void addText(int node, std::string text)
    {
        Item it;
        it.piece.text = std::move(text);
        m_nodes[std::size_t(node)].items.push_back(std::move(it));
    }
    void addChild(int node, int child)
    {
        Item it;
        it.child = child;
        m_nodes[std::size_t(node)].items.push_back(std::move(it));
    }
    void push(std::string text, int prec = kAtom)
    {
        const int n = newNode();
        addText(n, std::move(text));
        m_stack.push_back({n, prec});
    }
    // prefix is literal text placed before the reference, such as a sheet prefix. A non-relative
    // piece is rendered once at (0, 0), which is harmless because resolveRow and resolveCol return
    // stored values for such pieces.
    void pushPiece(Piece piece, std::string prefix = {})
    {
        const int n = newNode();
        if (!prefix.empty())
            addText(n, std::move(prefix));
        if (piece.relative) {
            Item it;
            it.piece = std::move(piece);
            m_nodes[std::size_t(n)].items.push_back(std::move(it));
            m_dependsOnCell = true;
        } else {
            addText(n, referenceText(piece, 0, 0));
        }
        m_stack.push_back({n, kAtom});
    }

    Operand pop()
    {
        if (m_stack.empty())
            throw FormulaUnsupported("operator without operand");
        Operand o = m_stack.back();
        m_stack.pop_back();
        return o;
    }

    // The operand as a child of `node`, in parentheses when asked.
    void addOperand(int node, const Operand& o, bool paren)
    {
        if (paren)
            addText(node, "(");
        addChild(node, o.node);
        if (paren)
            addText(node, ")");
    }

    // A depth-first walk with an explicit path of (node, next item) pairs, so deeply nested
    // formulas do not recurse. Adjacent literal pieces are merged, so the output alternates text
    // runs with relative references.
    FormulaTemplate flatten(int root) const
    {
        FormulaTemplate out;
        auto& pieces = out.pieces();
        std::vector<std::pair<int, std::size_t>> path{{root, 0}};
        while (!path.empty()) {
            auto& [node, next] = path.back();
            const Node& n = m_nodes[std::size_t(node)];
            if (next == n.items.size()) {
                path.pop_back();
                continue;
            }
            // next is advanced before a child is pushed, because emplace_back may move the path
            // entries that node and next are bound to.
            const Item& it = n.items[next++];
            if (it.child >= 0) {
                path.emplace_back(it.child, 0);
                continue;
            }
            if (!it.piece.relative && !pieces.empty() && !pieces.back().relative)
                pieces.back().text += it.piece.text;
            else
                pieces.push_back(it.piece);
        }
        if (m_dependsOnCell)
            out.setDependsOnCell();
        return out;
    }

    // The left operand was pushed first, so the right one is on top. For example, A1 B1 C1 + *
    // gives A1*(B1+C1), because the right operand's kAdd is at or below kMul.
    void binary(const char* op, int prec)
    {
        const Operand right = pop();
        const Operand left = pop();
        const int n = newNode();
        addOperand(n, left, left.prec < prec);
        addText(n, op);
        addOperand(n, right, right.prec <= prec);
        m_stack.push_back({n, prec});
    }

    // The arguments are the top argc entries, in push order. A union operand is wrapped so that
    // its comma is not read as an argument separator, as in SUM((A1,B1)). An argc of 0 gives
    // NAME().
    void function(const std::string& name, std::size_t argc)
    {
        if (argc > m_stack.size())
            throw FormulaUnsupported("function without its arguments");
        const int n = newNode();
        addText(n, name + "(");
        const std::size_t first = m_stack.size() - argc;
        for (std::size_t i = first; i < m_stack.size(); ++i) {
            if (i > first)
                addText(n, ",");
            addOperand(n, m_stack[i], m_stack[i].prec == kUnion);
        }
        addText(n, ")");
        m_stack.resize(first);
        m_stack.push_back({n, kAtom});
    }

    std::string operandText(const Operand& o) const
    {
        const FormulaTemplate t = flatten(o.node);
        if (t.dependsOnCell())
            throw FormulaUnsupported("function name depends on the cell");
        return t.render(0, 0);
    }

    void functionByIndex(std::uint16_t index, std::size_t argc)
    {
        // The name is the deepest of the argc operands and is removed before the call. For
        // example, argc 3 with name, x, y gives NAME(x,y).
        if (index == 255) {
            // A user or add-in function: its name is the first argument.
            if (argc == 0 || argc > m_stack.size())
                throw FormulaUnsupported("external function without a name");
            const std::size_t nameAt = m_stack.size() - argc;
            const std::string name = operandText(m_stack[nameAt]);
            m_stack.erase(m_stack.begin() + std::ptrdiff_t(nameAt));
            function(name, argc - 1);
            return;
        }
        const FunctionInfo* f = xls::functionByIndex(index);
        if (!f)
            throw FormulaUnsupported("unknown function " + std::to_string(index));
        function(f->name, argc);
    }

    // Functions new in Excel 2007 are kept as "_xlfn." names in .xls files; the text drops the
    // prefix, as .xlsx files spell them without it.
    static std::string functionNameText(const std::string& name)
    {
        static const char* const kExcel2007[] = {"IFERROR", "SUMIFS", "COUNTIFS", "AVERAGEIF", "AVERAGEIFS"};
        // Only the five names listed lose the prefix; other prefixed names are returned as stored.
        // Both upper- and lower-case spellings of the prefix are matched.
        if (name.size() > 6 && (name.compare(0, 6, "_xlfn.") == 0 || name.compare(0, 6, "_XLFN.") == 0)) {
            const std::string bare = name.substr(6);
            for (const char* n : kExcel2007)
                if (bare == n)
                    return bare;
        }
        return name;
    }

    // 8-bit characters of a BIFF5 string in the workbook's code page.
    std::string narrowChars(TokenCursor& c, std::size_t count)
    {
        // Bytes are read one at a time through u8, so a count longer than the data throws.
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes += char(c.u8());
        return decodeCodePage(bytes, m_dialect.codePage);
    }

    // A reference as stored.
    Piece readRef(TokenCursor& t, bool area, bool relative)
    {
        Piece p;
        p.area = area;
        p.relative = relative;
        p.biff5 = m_dialect.biff5;
        // BIFF8 keeps the relative flags in the column field, BIFF5 in the row field.
        const std::uint16_t r1 = t.u16();
        const std::uint16_t r2 = area ? t.u16() : r1;
        const std::uint16_t c1 = m_dialect.biff5 ? t.u8() : t.u16();
        const std::uint16_t c2 = area ? (m_dialect.biff5 ? t.u8() : t.u16()) : c1;
        // For example, a BIFF8 column word 0xC002 gives column 2 with both the row and the column
        // relative. In BIFF5 the same bits sit in the row word, with the row in its low 14 bits.
        const std::uint16_t flags1 = m_dialect.biff5 ? r1 : c1;
        const std::uint16_t flags2 = m_dialect.biff5 ? r2 : c2;
        const std::uint16_t rowMask = m_dialect.biff5 ? 0x3FFF : 0xFFFF;
        p.r1 = r1 & rowMask;
        p.r2 = r2 & rowMask;
        p.c1 = c1 & 0xFF;
        p.c2 = c2 & 0xFF;
        p.c1Rel = flags1 & 0x4000;
        p.r1Rel = flags1 & 0x8000;
        p.c2Rel = flags2 & 0x4000;
        p.r2Rel = flags2 & 0x8000;
        return p;
    }

    // Column and row counts are stored minus one: a byte 0x02 and a word 0x0001 give 3 columns by
    // 2 rows. Each value is a type byte and then 8 bytes, except strings. An empty value adds
    // nothing between separators, as in {1,,2}.
    std::string arrayConstant()
    {
        TokenCursor& x = m_extra;
        const std::size_t cols = std::size_t(x.u8()) + 1;
        const std::size_t rows = std::size_t(x.u16()) + 1;
        std::string text = "{";
        for (std::size_t r = 0; r < rows; ++r) {
            if (r)
                text += ';';
            for (std::size_t c = 0; c < cols; ++c) {
                if (c)
                    text += ',';
                switch (x.u8()) {
                case 0x00: x.skip(8); break;
                case 0x01: text += formulatext::number(x.f64()); break;
                case 0x02: {
                    if (m_dialect.biff5) {
                        const std::size_t n = x.u8();
                        text += formulatext::quoted(narrowChars(x, n));
                    } else {
                        const std::size_t n = x.u16();
                        text += formulatext::quoted(x.chars(n));
                    }
                    break;
                }
                // Booleans and errors use one byte of the 8, and the other 7 are padding.
                case 0x04: text += x.u8() ? "TRUE" : "FALSE"; x.skip(7); break;
                case 0x10: text += errorText(ErrorCode(x.u8())); x.skip(7); break;
                default: throw FormulaUnsupported("unknown array constant type");
                }
            }
        }
        return text + "}";
    }

    // The first switch handles operators and operands that carry no class (0x03 to 0x1F). Anything
    // from 0x20 to 0x7F is then folded to its reference-class code.
    void step()
    {
        TokenCursor& t = m_tokens;
        const bool b5 = m_dialect.biff5;
        const std::uint8_t ptg = t.u8();
        switch (ptg) {
        case 0x03: binary("+", kAdd); return;
        case 0x04: binary("-", kAdd); return;
        case 0x05: binary("*", kMul); return;
        case 0x06: binary("/", kMul); return;
        case 0x07: binary("^", kPower); return;
        case 0x08: binary("&", kConcat); return;
        case 0x09: binary("<", kCompare); return;
        case 0x0A: binary("<=", kCompare); return;
        case 0x0B: binary("=", kCompare); return;
        case 0x0C: binary(">=", kCompare); return;
        case 0x0D: binary(">", kCompare); return;
        case 0x0E: binary("<>", kCompare); return;
        case 0x0F: binary(" ", kIsect); return;
        case 0x10: binary(",", kUnion); return;
        case 0x11: binary(":", kRange); return;
        case 0x12:
        case 0x13: {
            const Operand o = pop();
            const int n = newNode();
            addText(n, ptg == 0x12 ? "+" : "-");
            // For example, tokens A1 2 ^ - give -(A1^2), because kPower is below kUnary, which
            // keeps the order of evaluation.
            addOperand(n, o, o.prec < kUnary);
            m_stack.push_back({n, kUnary});
            return;
        }
        case 0x14: {
            const Operand o = pop();
            const int n = newNode();
            addOperand(n, o, o.prec < kPercent);
            addText(n, "%");
            m_stack.push_back({n, kPercent});
            return;
        }
        case 0x15: {
            const Operand o = pop();
            const int n = newNode();
            // The parentheses token always wraps its operand and then counts as an atom, so no
            // operator adds a second pair around it.
            addOperand(n, o, true);
            m_stack.push_back({n, kAtom});
            return;
        }
        // A missing argument pushes empty text, which gives forms such as IF(A1,,2).
        case 0x16: push(""); return;
        case 0x17: {
            const std::size_t n = t.u8();
            push(formulatext::quoted(b5 ? narrowChars(t, n) : t.chars(n)));
            return;
        }
        case 0x19: attribute(); return;
        case 0x1C: push(errorText(ErrorCode(t.u8()))); return;
        case 0x1D: push(t.u8() ? "TRUE" : "FALSE"); return;
        // An integer token holds 0 to 65535.
        case 0x1E: push(std::to_string(t.u16())); return;
        case 0x1F: push(formulatext::number(t.f64())); return;
        default: break;
        }
        if (ptg < 0x20 || ptg >= 0x80)
            throw FormulaUnsupported("unsupported token");
        // Operand tokens come in three classes (reference, value, array) that read alike.
        switch ((ptg & 0x1F) | 0x20) {
        // The token itself carries 7 unused bytes; the values come from m_extra.
        case 0x20: t.skip(7); push(arrayConstant()); return;
        case 0x21: {
            const std::uint16_t index = t.u16();
            const FunctionInfo* f = xls::functionByIndex(index);
            if (!f || !f->fixedArgs())
                throw FormulaUnsupported("unknown fixed-argument function");
            // A fixed-argument token stores no count, so the number of operands taken comes from
            // the table's minArgs.
            function(f->name, f->minArgs);
            return;
        }
        case 0x22: {
            // The argument count is the low 7 bits; bit 7 of that byte is ignored.
            const std::size_t argc = t.u8() & 0x7F;
            const std::uint16_t index = t.u16();
            if (index & 0x8000)
                throw FormulaUnsupported("command-equivalent function");
            functionByIndex(index, argc);
            return;
        }
        case 0x23: {
            const std::uint32_t index = b5 ? t.u16() : t.u32();
            if (b5)
                t.skip(12);
            // The text is passed through functionNameText, so a prefixed name used as a function
            // prints without its prefix.
            push(functionNameText(m_links.nameText(index)));
            return;
        }
        case 0x24: pushPiece(readRef(t, false, false)); return;
        case 0x25: pushPiece(readRef(t, true, false)); return;
        case 0x26: {
            // MemArea: the rectangles after the tokens are a cache; the subexpression follows.
            t.skip(6);
            // The count comes from m_extra and the rectangles are skipped there too, which keeps
            // that cursor aligned for later array constants.
            const std::size_t count = m_extra.u16();
            m_extra.skip(count * 8);
            return;
        }
        case 0x27:
        // These tokens carry only sizes and push nothing; the subexpression tokens that follow
        // supply the operand.
        case 0x28: t.skip(6); return;
        case 0x29: t.skip(2); return;
        // Error references skip their body (the size of a reference or area in the given version)
        // and print as #REF!.
        case 0x2A: t.skip(b5 ? 3 : 4); push("#REF!"); return;
        case 0x2B: t.skip(b5 ? 6 : 8); push("#REF!"); return;
        case 0x2C: pushPiece(readRef(t, false, true)); return;
        case 0x2D: pushPiece(readRef(t, true, true)); return;
        case 0x39: {
            if (b5)
                throw FormulaUnsupported("external name in an Excel 95 formula");
            const std::uint16_t ixti = t.u16();
            const std::uint16_t index = t.u16();
            t.skip(2);
            // The three words are the link index, the name index and reserved bytes, in that
            // order.
            push(functionNameText(m_links.externNameText(ixti, index)));
            return;
        }
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D: {
            const int kind = (ptg & 0x1F) | 0x20;
            std::optional<std::string> prefix;
            if (b5) {
                // ixals (negative: this workbook), 8 reserved bytes, first and last sheet.
                const auto ixals = std::int16_t(t.u16());
                t.skip(8);
                const auto first = std::int16_t(t.u16());
                const auto last = std::int16_t(t.u16());
                if (ixals >= 0)
                    throw FormulaUnsupported("reference to another workbook");
                // The two sheet numbers may be stored in either order, so they are sorted before
                // the span's prefix is built.
                prefix = m_links.sheetSpanPrefix(std::min(first, last), std::max(first, last));
            } else {
                prefix = m_links.sheetPrefix(t.u16());
            }
            // 3-D error references skip a plain reference or area body and print #REF!, whatever
            // the prefix resolved to.
            if (kind == 0x3C || kind == 0x3D) {
                // Body sizes: BIFF5 uses a 16-bit row and an 8-bit column (3 bytes, or 6 for an
                // area), and BIFF8 uses two 16-bit words (4 bytes, or 8 for an area).
                t.skip(b5 ? (kind == 0x3C ? 3 : 6) : (kind == 0x3C ? 4 : 8));
                push("#REF!");
                return;
            }
            Piece p = readRef(t, kind == 0x3B, false);
            // An empty prefix means the sheet link could not be resolved, so the whole reference
            // prints as #REF!.
            if (!prefix)
                push("#REF!");
            else
                pushPiece(std::move(p), *prefix);
            return;
        }
        default: throw FormulaUnsupported("unsupported token");
        }
    }

    void attribute()
    {
        TokenCursor& t = m_tokens;
        const std::uint8_t flags = t.u8();
        // For example, a count of 3 skips 8 bytes of offsets. The CHOOSE arguments and call are
        // ordinary tokens that come after the table.
        if (flags & 0x04) {
            // CHOOSE jump table: count, then count + 1 offsets.
            const std::size_t count = t.u16();
            t.skip((count + 1) * 2);
            return;
        }
        if (flags & 0x40 || flags & 0x80) {
            t.skip(2);  // spaces and line breaks between tokens are layout only
            return;
        }
        // Every other attribute has 2 bytes of data. Only the SUM form (bit 0x10) changes the
        // text, by wrapping the top operand.
        t.skip(2);
        if (flags & 0x10) {
            const Operand o = pop();
            const int n = newNode();
            addText(n, "SUM(");
            // A union operand is parenthesized here for the same reason as in function, as in
            // SUM((A1,B1)).
            addOperand(n, o, o.prec == kUnion);
            addText(n, ")");
            m_stack.push_back({n, kAtom});
        }
        // IF and GOTO jumps, volatile marks: nothing to show.
    }

    TokenCursor m_tokens;
    TokenCursor m_extra;
    const FormulaLinks& m_links;
    TokenDialect m_dialect;
    std::vector<Node> m_nodes;
    std::vector<Operand> m_stack;
    // Set by pushPiece when any relative piece is pushed, and copied into the template by flatten.
    bool m_dependsOnCell = false;
};

} // namespace

// Literal pieces are appended as they are, and relative pieces are resolved against (row, col). A
// template with no relative pieces renders the same text at every cell.
std::string FormulaTemplate::render(RowIndex row, ColIndex col) const
{
    std::string out;
    for (const Piece& p : m_pieces)
        out += p.relative ? referenceText(p, row, col) : p.text;
    return out;
}

FormulaTemplate decompileTemplate(ByteSpan rgce, ByteSpan extra, const FormulaLinks& links, TokenDialect dialect)
{
    return Decompiler(rgce, extra, links, dialect).run();
}

std::string decompileFormula(ByteSpan rgce, ByteSpan extra, RowIndex row, ColIndex col, const FormulaLinks& links,
                             TokenDialect dialect)
{
    return decompileTemplate(rgce, extra, links, dialect).render(row, col);
}

} // namespace sheet::io::xls
