#include "sheet/io/xls/FormulaDecompiler.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/io/xls/FormulaText.h"
#include "sheet/io/xls/FunctionTable.h"
#include "sheet/model/Address.h"
#include "sheet/model/Cell.h"

#include <vector>

namespace sheet::io::xls {

namespace {

// Binding strength of what an operand's text ends with, for deciding on parentheses.
enum Prec : int {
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

struct Operand {
    std::string text;
    int prec = kAtom;
};

class TokenCursor {
public:
    TokenCursor(ByteSpan data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    std::size_t pos() const { return m_pos; }
    void need(std::size_t n) const
    {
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

std::string cellText(std::uint32_t row, std::uint32_t col, bool rowRel, bool colRel)
{
    return cellAddressText(row, col, !rowRel, !colRel);
}

std::string colText(std::uint32_t col, bool colRel) { return (colRel ? "" : "$") + columnLetters(col); }
std::string rowText(std::uint32_t row, bool rowRel) { return (rowRel ? "" : "$") + std::to_string(row + 1); }

class Decompiler {
public:
    Decompiler(ByteSpan rgce, ByteSpan extra, RowIndex row, ColIndex col, const FormulaLinks& links)
        : m_tokens(rgce), m_extra(extra), m_row(row), m_col(col), m_links(links)
    {
    }

    std::string run()
    {
        while (!m_tokens.atEnd())
            step();
        if (m_stack.size() != 1)
            throw FormulaUnsupported("formula tokens do not form one expression");
        return m_stack.back().text;
    }

private:
    Operand pop()
    {
        if (m_stack.empty())
            throw FormulaUnsupported("operator without operand");
        Operand o = std::move(m_stack.back());
        m_stack.pop_back();
        return o;
    }

    static std::string wrap(const Operand& o, bool paren) { return paren ? "(" + o.text + ")" : o.text; }

    void binary(const char* op, int prec)
    {
        Operand right = pop();
        Operand left = pop();
        m_stack.push_back({wrap(left, left.prec < prec) + op + wrap(right, right.prec <= prec), prec});
    }

    void function(const std::string& name, std::size_t argc)
    {
        if (argc > m_stack.size())
            throw FormulaUnsupported("function without its arguments");
        std::string text = name + "(";
        const std::size_t first = m_stack.size() - argc;
        for (std::size_t i = first; i < m_stack.size(); ++i) {
            if (i > first)
                text += ',';
            text += wrap(m_stack[i], m_stack[i].prec == kUnion);
        }
        text += ')';
        m_stack.resize(first);
        m_stack.push_back({std::move(text), kAtom});
    }

    void functionByIndex(std::uint16_t index, std::size_t argc)
    {
        if (index == 255) {
            // A user or add-in function: its name is the first argument.
            if (argc == 0 || argc > m_stack.size())
                throw FormulaUnsupported("external function without a name");
            const std::size_t nameAt = m_stack.size() - argc;
            std::string name = m_stack[nameAt].text;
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
        if (name.size() > 6 && (name.compare(0, 6, "_xlfn.") == 0 || name.compare(0, 6, "_XLFN.") == 0)) {
            const std::string bare = name.substr(6);
            for (const char* n : kExcel2007)
                if (bare == n)
                    return bare;
        }
        return name;
    }

    std::string sheetPrefix(std::uint16_t ixti, bool& deleted)
    {
        const auto prefix = m_links.sheetPrefix(ixti);
        deleted = !prefix;
        return prefix ? *prefix : std::string();
    }

    std::string area(std::uint16_t r1, std::uint16_t r2, std::uint16_t c1f, std::uint16_t c2f, bool relative)
    {
        std::uint32_t row1 = r1, row2 = r2;
        std::uint32_t col1 = c1f & 0xFF, col2 = c2f & 0xFF;
        const bool c1Rel = c1f & 0x4000, r1Rel = c1f & 0x8000;
        const bool c2Rel = c2f & 0x4000, r2Rel = c2f & 0x8000;
        if (relative) {
            if (r1Rel) row1 = (m_row + std::uint32_t(std::int16_t(r1))) & 0xFFFF;
            if (r2Rel) row2 = (m_row + std::uint32_t(std::int16_t(r2))) & 0xFFFF;
            if (c1Rel) col1 = (m_col + std::uint32_t(std::int8_t(c1f & 0xFF))) & 0xFF;
            if (c2Rel) col2 = (m_col + std::uint32_t(std::int8_t(c2f & 0xFF))) & 0xFF;
        }
        if (row1 == 0 && row2 == 0xFFFF)
            return colText(col1, c1Rel) + ":" + colText(col2, c2Rel);
        if (col1 == 0 && col2 == 0xFF)
            return rowText(row1, r1Rel) + ":" + rowText(row2, r2Rel);
        return cellText(row1, col1, r1Rel, c1Rel) + ":" + cellText(row2, col2, r2Rel, c2Rel);
    }

    std::string ref(std::uint16_t r, std::uint16_t cf, bool relative)
    {
        std::uint32_t row = r, col = cf & 0xFF;
        const bool cRel = cf & 0x4000, rRel = cf & 0x8000;
        if (relative) {
            if (rRel) row = (m_row + std::uint32_t(std::int16_t(r))) & 0xFFFF;
            if (cRel) col = (m_col + std::uint32_t(std::int8_t(cf & 0xFF))) & 0xFF;
        }
        return cellText(row, col, rRel, cRel);
    }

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
                    const std::size_t n = x.u16();
                    text += formulatext::quoted(x.chars(n));
                    break;
                }
                case 0x04: text += x.u8() ? "TRUE" : "FALSE"; x.skip(7); break;
                case 0x10: text += errorText(ErrorCode(x.u8())); x.skip(7); break;
                default: throw FormulaUnsupported("unknown array constant type");
                }
            }
        }
        return text + "}";
    }

    void step()
    {
        TokenCursor& t = m_tokens;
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
            Operand o = pop();
            m_stack.push_back({std::string(ptg == 0x12 ? "+" : "-") + wrap(o, o.prec < kUnary), kUnary});
            return;
        }
        case 0x14: {
            Operand o = pop();
            m_stack.push_back({wrap(o, o.prec < kPercent) + "%", kPercent});
            return;
        }
        case 0x15: {
            Operand o = pop();
            m_stack.push_back({"(" + o.text + ")", kAtom});
            return;
        }
        case 0x16: m_stack.push_back({"", kAtom}); return;
        case 0x17: {
            const std::size_t n = t.u8();
            m_stack.push_back({formulatext::quoted(t.chars(n)), kAtom});
            return;
        }
        case 0x19: attribute(); return;
        case 0x1C: m_stack.push_back({errorText(ErrorCode(t.u8())), kAtom}); return;
        case 0x1D: m_stack.push_back({t.u8() ? "TRUE" : "FALSE", kAtom}); return;
        case 0x1E: m_stack.push_back({std::to_string(t.u16()), kAtom}); return;
        case 0x1F: m_stack.push_back({formulatext::number(t.f64()), kAtom}); return;
        default: break;
        }
        if (ptg < 0x20 || ptg >= 0x80)
            throw FormulaUnsupported("unsupported token");
        // Operand tokens come in three classes (reference, value, array) that read alike.
        switch ((ptg & 0x1F) | 0x20) {
        case 0x20: t.skip(7); m_stack.push_back({arrayConstant(), kAtom}); return;
        case 0x21: {
            const std::uint16_t index = t.u16();
            const FunctionInfo* f = xls::functionByIndex(index);
            if (!f || !f->fixedArgs())
                throw FormulaUnsupported("unknown fixed-argument function");
            function(f->name, f->minArgs);
            return;
        }
        case 0x22: {
            const std::size_t argc = t.u8() & 0x7F;
            const std::uint16_t index = t.u16();
            if (index & 0x8000)
                throw FormulaUnsupported("command-equivalent function");
            functionByIndex(index, argc);
            return;
        }
        case 0x23: m_stack.push_back({functionNameText(m_links.nameText(t.u32())), kAtom}); return;
        case 0x24: {
            const std::uint16_t r = t.u16();
            m_stack.push_back({ref(r, t.u16(), false), kAtom});
            return;
        }
        case 0x25: {
            const std::uint16_t r1 = t.u16(), r2 = t.u16(), c1 = t.u16(), c2 = t.u16();
            m_stack.push_back({area(r1, r2, c1, c2, false), kAtom});
            return;
        }
        case 0x26: {
            // MemArea: the rectangles after the tokens are a cache; the subexpression follows.
            t.skip(6);
            const std::size_t count = m_extra.u16();
            m_extra.skip(count * 8);
            return;
        }
        case 0x27:
        case 0x28: t.skip(6); return;
        case 0x29: t.skip(2); return;
        case 0x2A: t.skip(4); m_stack.push_back({"#REF!", kAtom}); return;
        case 0x2B: t.skip(8); m_stack.push_back({"#REF!", kAtom}); return;
        case 0x2C: {
            const std::uint16_t r = t.u16();
            m_stack.push_back({ref(r, t.u16(), true), kAtom});
            return;
        }
        case 0x2D: {
            const std::uint16_t r1 = t.u16(), r2 = t.u16(), c1 = t.u16(), c2 = t.u16();
            m_stack.push_back({area(r1, r2, c1, c2, true), kAtom});
            return;
        }
        case 0x39: {
            const std::uint16_t ixti = t.u16();
            const std::uint16_t index = t.u16();
            t.skip(2);
            m_stack.push_back({functionNameText(m_links.externNameText(ixti, index)), kAtom});
            return;
        }
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D: {
            bool deleted = false;
            const std::string prefix = sheetPrefix(t.u16(), deleted);
            const int kind = (ptg & 0x1F) | 0x20;
            std::string body = "#REF!";
            if (kind == 0x3A) {
                const std::uint16_t r = t.u16();
                body = ref(r, t.u16(), false);
            } else if (kind == 0x3B) {
                const std::uint16_t r1 = t.u16(), r2 = t.u16(), c1 = t.u16(), c2 = t.u16();
                body = area(r1, r2, c1, c2, false);
            } else {
                t.skip(kind == 0x3C ? 4 : 8);
            }
            m_stack.push_back({deleted ? std::string("#REF!") : prefix + body, kAtom});
            return;
        }
        default: throw FormulaUnsupported("unsupported token");
        }
    }

    void attribute()
    {
        TokenCursor& t = m_tokens;
        const std::uint8_t flags = t.u8();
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
        t.skip(2);
        if (flags & 0x10) {
            Operand o = pop();
            m_stack.push_back({"SUM(" + wrap(o, o.prec == kUnion) + ")", kAtom});
        }
        // IF and GOTO jumps, volatile marks: nothing to show.
    }

    TokenCursor m_tokens;
    TokenCursor m_extra;
    RowIndex m_row;
    ColIndex m_col;
    const FormulaLinks& m_links;
    std::vector<Operand> m_stack;
};

} // namespace

std::string decompileFormula(ByteSpan rgce, ByteSpan extra, RowIndex row, ColIndex col, const FormulaLinks& links)
{
    return Decompiler(rgce, extra, row, col, links).run();
}

} // namespace sheet::io::xls
