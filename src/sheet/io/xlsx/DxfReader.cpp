/*
 * Reads the <dxf> entries of the styles part and turns each into a DifferentialFormat made of XML
 * fragments. startElement stores every element under a dxf as a flat list of name, depth relative
 * to the dxf and attributes, with caps per format and overall. finish, given the colours, rebuilds
 * each format from its list: number format, font, fill, alignment, protection and border. Each
 * colour is resolved to ARGB, and only the listed elements and attributes are kept. Children are
 * found by scanning the flat list by depth.
 */
#include "sheet/io/xlsx/DxfReader.h"

#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/BuiltinNumberFormats.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

// A real format holds a dozen elements; more cost only memory.
constexpr std::size_t kMaxElementsPerFormat = 256;
// As for the other style elements: far past what real files hold.
constexpr std::size_t kMaxFormats = 200000;
// Elements kept over all formats: each costs a hundred bytes or so, far more than its text.
constexpr std::size_t kMaxElements = 250000;

using Elements = std::vector<DxfReader::Element>;

template <std::size_t N>
bool oneOf(std::string_view s, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return s == n; });
}

// The elements after parent that are deeper than it form its subtree; only those one level down
// are direct children. With depths 1, 2, 3, 2, 1 at indices 0 to 4 and parent 0, the children are
// 1 and 3, and the scan stops at 4.
std::vector<std::size_t> childrenOf(const Elements& els, std::size_t parent, int parentDepth)
{
    std::vector<std::size_t> out;
    for (std::size_t j = parent + 1; j < els.size() && els[j].depth > parentDepth; ++j)
        if (els[j].depth == parentDepth + 1)
            out.push_back(j);
    return out;
}

// Returns the first attribute with that name, or null when there is none.
const std::string* attrOf(const DxfReader::Element& e, std::string_view name)
{
    for (const auto& [k, v] : e.attrs)
        if (k == name)
            return &v;
    return nullptr;
}

// Copies only the allowed attributes, in the file's order, with their values escaped.
template <std::size_t N>
void appendAttrs(std::string& out, const DxfReader::Element& e, const char* const (&allowed)[N])
{
    for (const auto& [k, v] : e.attrs) {
        if (!oneOf(k, allowed))
            continue;
        out += ' ';
        out += k;
        out += "=\"";
        appendXmlAttribute(out, v);
        out += '"';
    }
}

void appendRgb(std::string& out, std::uint32_t argb)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += " rgb=\"";
    for (int i = 0; i < 8; ++i)
        out += kHex[(argb >> (28 - 4 * i)) & 15];
    out += '"';
}

// <color>, <fgColor>, <bgColor>: plain RGB, or automatic; nothing when unreadable.
void appendColour(std::string& out, const DxfReader::Element& e, const RuleColours& colours)
{
    // Rebuilds the null-terminated name/value array that RuleColours::argb reads. The pointers
    // stay valid only while e lives.
    std::vector<const char*> attrs;
    for (const auto& [k, v] : e.attrs) {
        attrs.push_back(k.c_str());
        attrs.push_back(v.c_str());
    }
    attrs.push_back(nullptr);
    const auto argb = colours.argb(attrs.data());
    const std::string* automatic = attrOf(e, "auto");
    // A colour that does not resolve writes nothing unless auto is "1" or "true"; in that case it
    // is written as automatic.
    if (!argb && !(automatic && (*automatic == "1" || *automatic == "true")))
        return;
    out += '<';
    out += e.name;
    if (argb)
        appendRgb(out, *argb);
    else
        out += " auto=\"1\"";
    out += "/>";
}

void appendFont(std::string& out, const Elements& els, std::size_t at, const RuleColours& colours)
{
    static constexpr const char* kChildren[] = {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u",
                                                "vertAlign", "sz", "name", "family", "charset", "scheme"};
    static constexpr const char* kVal[] = {"val"};
    std::string inner;
    for (const std::size_t c : childrenOf(els, at, els[at].depth)) {
        const auto& e = els[c];
        if (e.name == "color") {
            appendColour(inner, e, colours);
        } else if (oneOf(e.name, kChildren)) {
            // Font children keep only their val attribute.
            inner += '<' + e.name;
            appendAttrs(inner, e, kVal);
            inner += "/>";
        }
    }
    // A font with no usable child writes nothing, not an empty <font/>.
    if (!inner.empty())
        out += "<font>" + inner + "</font>";
}

void appendFill(std::string& out, const Elements& els, std::size_t at, const RuleColours& colours)
{
    for (const std::size_t c : childrenOf(els, at, els[at].depth)) {
        const auto& e = els[c];
        // Only the first patternFill or gradientFill child is used.
        if (e.name == "patternFill") {
            static constexpr const char* kAttrs[] = {"patternType"};
            out += "<fill><patternFill";
            appendAttrs(out, e, kAttrs);
            out += '>';
            const auto kids = childrenOf(els, c, e.depth);
            // fgColor is written before bgColor whatever the file's order. Every matching child is
            // written.
            for (const char* name : {"fgColor", "bgColor"})
                for (const std::size_t k : kids)
                    if (els[k].name == name)
                        appendColour(out, els[k], colours);
            out += "</patternFill></fill>";
            return;
        }
        if (e.name == "gradientFill") {
            static constexpr const char* kAttrs[] = {"type", "degree", "left", "right", "top", "bottom"};
            static constexpr const char* kStop[] = {"position"};
            out += "<fill><gradientFill";
            appendAttrs(out, e, kAttrs);
            out += '>';
            for (const std::size_t k : childrenOf(els, c, e.depth)) {
                if (els[k].name != "stop")
                    continue;
                std::string colour;
                for (const std::size_t s : childrenOf(els, k, els[k].depth))
                    if (els[s].name == "color")
                        appendColour(colour, els[s], colours);
                if (colour.empty())
                    continue;  // a stop needs its colour
                out += "<stop";
                appendAttrs(out, els[k], kStop);
                out += '>' + colour + "</stop>";
            }
            out += "</gradientFill></fill>";
            return;
        }
    }
}

void appendBorder(std::string& out, const Elements& els, std::size_t at, const RuleColours& colours)
{
    static constexpr const char* kAttrs[] = {"diagonalUp", "diagonalDown", "outline"};
    static constexpr const char* kStyle[] = {"style"};
    // Each pair is the output name and a second name that is also accepted, so "start" is read as
    // left and "end" as right. Sides come out in this fixed order, each from the first matching
    // child.
    static constexpr std::pair<const char*, const char*> kSides[] = {
        {"left", "start"}, {"right", "end"}, {"top", "top"}, {"bottom", "bottom"},
        {"diagonal", "diagonal"}, {"vertical", "vertical"}, {"horizontal", "horizontal"}};
    out += "<border";
    appendAttrs(out, els[at], kAttrs);
    out += '>';
    const auto kids = childrenOf(els, at, els[at].depth);
    for (const auto& names : kSides) {
        const char* side = names.first;
        const auto it = std::find_if(kids.begin(), kids.end(), [&](std::size_t k) {
            return els[k].name == names.first || els[k].name == names.second;
        });
        if (it == kids.end())
            continue;
        out += '<';
        out += side;
        appendAttrs(out, els[*it], kStyle);
        out += '>';
        for (const std::size_t k : childrenOf(els, *it, els[*it].depth))
            if (els[k].name == "color")
                appendColour(out, els[k], colours);
        out += "</";
        out += side;
        out += '>';
    }
    out += "</border>";
}

DifferentialFormat formatOf(const Elements& els, const RuleColours& colours)
{
    DifferentialFormat f;
    std::string fill, alignment, protection, border;
    for (std::size_t i = 0; i < els.size(); ++i) {
        const auto& e = els[i];
        // Only elements at depth 1 are direct children of the dxf.
        if (e.depth != 1)
            continue;
        if (e.name == "font") {
            appendFont(f.font, els, i, colours);
        } else if (e.name == "numFmt") {
            // formatCode wins over numFmtId. An id is looked up among the built-in codes, and an
            // unknown or unreadable id leaves hasNumFmt false.
            if (const std::string* code = attrOf(e, "formatCode")) {
                f.numFmt = *code;
                f.hasNumFmt = true;
            } else if (const std::string* id = attrOf(e, "numFmtId")) {
                std::uint32_t n = 0;
                const auto res = std::from_chars(id->data(), id->data() + id->size(), n);
                if (res.ec == std::errc())
                    if (const char* builtin = builtinNumberFormatCode(n, FormatSpelling::Xlsx)) {
                        f.numFmt = builtin;
                        f.hasNumFmt = true;
                    }
            }
        } else if (e.name == "fill") {
            appendFill(fill, els, i, colours);
        } else if (e.name == "alignment") {
            static constexpr const char* kAttrs[] = {"horizontal", "vertical", "textRotation", "wrapText", "indent",
                                                     "relativeIndent", "justifyLastLine", "shrinkToFit", "readingOrder"};
            // A later alignment or protection element replaces an earlier one.
            alignment = "<alignment";
            appendAttrs(alignment, e, kAttrs);
            alignment += "/>";
        } else if (e.name == "protection") {
            static constexpr const char* kAttrs[] = {"locked", "hidden"};
            protection = "<protection";
            appendAttrs(protection, e, kAttrs);
            protection += "/>";
        } else if (e.name == "border") {
            appendBorder(border, els, i, colours);
        }
    }
    // The parts are joined in this fixed order whatever order the file used.
    f.rest = fill + alignment + protection + border;
    return f;
}

// Returns the fallback for null, for text that does not start with a number, and for non-finite
// results.
double number(const char* text, double fallback)
{
    if (!text)
        return fallback;
    double v = fallback;
    const auto res = std::from_chars(text, text + std::strlen(text), v);
    return res.ec == std::errc() && std::isfinite(v) ? v : fallback;
}

} // namespace

std::optional<std::uint32_t> RuleColours::argb(const char** attrs) const
{
    std::optional<std::uint32_t> rgb;
    // The first of rgb, theme and indexed that is present decides, even when it does not read.
    // Alpha is dropped and set to FF at the end, so "80336699" and "336699" both give 0xFF336699.
    if (const char* hex = attr(attrs, "rgb")) {
        const std::size_t len = std::strlen(hex);
        std::uint32_t value = 0;
        if ((len == 8 || len == 6) && std::from_chars(hex, hex + len, value, 16).ptr == hex + len)
            rgb = value & 0xFFFFFF;
    } else if (const char* t = attr(attrs, "theme")) {
        const double index = number(t, -1);
        // A theme index must be a whole number in range: "2" and "2.0" pick entry 2, while "2.5"
        // gives no colour.
        if (index >= 0 && index < double(theme.size()) && index == std::floor(index))
            rgb = theme[std::size_t(index)] & 0xFFFFFF;
    } else if (const char* ix = attr(attrs, "indexed")) {
        const double index = number(ix, -1);
        // Indexes 0 to 255 come from the file's palette when it is long enough, and otherwise from
        // the default indexed colours.
        if (index >= 0 && index < 256 && index == std::floor(index)) {
            if (std::size_t(index) < palette.size())
                rgb = palette[std::size_t(index)] & 0xFFFFFF;
            else
                rgb = defaultIndexedColor(std::uint32_t(index));
        }
    }
    if (!rgb)
        return std::nullopt;
    // The tint is clamped to [-1, 1]; a zero tint leaves the colour unchanged.
    const double tint = std::clamp(number(attr(attrs, "tint"), 0.0), -1.0, 1.0);
    return 0xFF000000u | (tint != 0 ? applyTint(*rgb, tint) : *rgb);
}

void DxfReader::startElement(int depth, std::string_view name, const char** attrs)
{
    // Each <dxf> at depth 2 opens a new format, empty until its children arrive. Going past
    // kMaxFormats aborts the read.
    if (depth == 2) {
        if (name != "dxf")
            return;
        if (m_formats.size() >= kMaxFormats)
            throw SheetError(ErrorKind::LimitExceeded,
                             "the styles part holds more than " + std::to_string(kMaxFormats) + " conditional formats",
                             "styles");
        m_formats.emplace_back();
        m_tooLarge.push_back(false);
        return;
    }
    // Other shallow elements are ignored, and so is everything under a format that has been marked
    // too large.
    if (depth < 3 || m_formats.empty() || m_tooLarge.back())
        return;
    // The first test short-circuits, so m_elements counts only elements that pass it. A format
    // that goes over either cap is cleared and stays empty, so it reads as a format with no look.
    if (m_formats.back().size() >= kMaxElementsPerFormat || ++m_elements > kMaxElements) {
        m_formats.back().clear();
        m_tooLarge.back() = true;
        return;
    }
    // The depth is stored relative to the dxf, so its direct children are at 1.
    Element e{depth - 2, std::string(name), {}};
    for (; *attrs; attrs += 2)
        e.attrs.emplace_back(std::string(localName(attrs[0])), attrs[1]);
    m_formats.back().push_back(std::move(e));
}

std::vector<DifferentialFormat> DxfReader::finish(const RuleColours& colours)
{
    std::vector<DifferentialFormat> out;
    out.reserve(m_formats.size());
    // One format comes out per dxf, at the same index that rules refer to.
    for (const Elements& els : m_formats)
        out.push_back(formatOf(els, colours));
    return out;
}

} // namespace sheet::io::xlsx
