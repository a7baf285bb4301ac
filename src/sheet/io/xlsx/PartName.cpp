/*
 * Normalises package part names and maps relationship targets to archive member names.
 * resolveTarget first percent-decodes the target and turns backslashes into slashes. It then folds
 * the source folder and the target into a stack of segments. relationshipsPartOf maps a part to
 * the .rels member beside it.
 */
#include "sheet/io/xlsx/PartName.h"

#include <vector>

namespace sheet::io::xlsx {

std::string lowerPartName(std::string_view name)
{
    // Every leading slash is stripped, so "/xl/a.xml" and "xl/a.xml" compare equal. Only ASCII
    // letters are lowered and other bytes stay as they are.
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    std::string out(name);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return out;
}

namespace {

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' is decoded only when two hex characters follow it, otherwise it is kept. For
        // example, "a%2Fb" becomes "a/b", but "50%" stays as it is.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i] == '\\' ? '/' : s[i];
    }
    return out;
}

} // namespace

std::string resolveTarget(std::string_view sourcePart, std::string_view target)
{
    const std::string t = unescape(target);
    std::vector<std::string_view> segments;
    auto push = [&](std::string_view path) {
        std::size_t start = 0;
        // The <= also visits the empty segment after a trailing slash. Empty and "." segments are
        // dropped, ".." pops one segment, and popping an empty stack makes push return false.
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            const std::string_view seg = path.substr(start, end - start);
            if (seg == "..") {
                if (segments.empty())
                    return false;
                segments.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segments.push_back(seg);
            }
            start = end + 1;
        }
        return true;
    };
    // Only relative targets start from the source part's folder, and a root source ("") pushes
    // nothing. Example: source "xl/workbook.xml" with target "../docProps/x.xml" gives
    // "docProps/x.xml".
    if (t.empty() || t.front() != '/') {
        const auto slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            push(sourcePart.substr(0, slash));
    }
    // A target that climbs above the package root yields an empty name.
    if (!push(t))
        return {};
    std::string out;
    for (const auto& seg : segments) {
        if (!out.empty())
            out += '/';
        out += seg;
    }
    return out;
}

std::string relationshipsPartOf(std::string_view part)
{
    const auto slash = part.rfind('/');
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

} // namespace sheet::io::xlsx
