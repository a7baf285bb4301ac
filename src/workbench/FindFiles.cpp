#include "workbench/FindFiles.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace workbench {

namespace {

using NativeText = fs::path::string_type;

bool isSeparator(fs::path::value_type c)
{
    return c == fs::path::value_type('/') || c == fs::path::preferred_separator;
}

NativeText withTrailingSeparator(NativeText folder)
{
    if (folder.empty() || !isSeparator(folder.back()))
        folder.push_back(fs::path::preferred_separator);
    return folder;
}

// Names are matched as UTF-8 bytes; only ASCII letters fold case.
std::string nameText(const fs::path& name)
{
#ifdef _WIN32
    const std::u8string utf8 = name.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return name.native();
#endif
}

QString fromNative(const NativeText& text)
{
#ifdef _WIN32
    return QString::fromStdWString(text);
#else
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
#endif
}

char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

// '*' runs of any length and '?' single characters; backtracks only to the last '*', so the work
// stays linear in practice and never recurses.
bool globMatches(std::string_view name, std::string_view pattern)
{
    size_t n = 0, p = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The order of a Windows folder listing: by name, case ignored (names compared in upper case, as
// NTFS keeps its index); names equal but for case keep a fixed order among themselves.
struct ListedName {
    NativeText name;
    QString upper;
    bool isDirectory = false;
};

std::vector<ListedName> listInNameOrder(const NativeText& dir)
{
    std::vector<ListedName> entries;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        ListedName entry;
        entry.name = it->path().filename().native();
        entry.upper = fromNative(entry.name).toUpper();
        std::error_code statError;
        entry.isDirectory = it->is_directory(statError);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const ListedName& a, const ListedName& b) {
        const int byUpper = a.upper.compare(b.upper);
        return byUpper != 0 ? byUpper < 0 : a.name < b.name;
    });
    return entries;
}

} // namespace

bool matchesSearchPattern(std::string_view name, std::string_view pattern)
{
    if (equalsIgnoringCase(pattern, "*.xls")) {
        // The short 8.3 name keeps the first three characters of the extension, and Windows
        // matches the pattern against both names.
        const size_t dot = name.rfind('.');
        if (dot == std::string_view::npos)
            return false;
        const std::string_view extension = name.substr(dot + 1);
        return extension.size() >= 3 && equalsIgnoringCase(extension.substr(0, 3), "xls");
    }
    return globMatches(name, pattern);
}

bool FindFilesAPI(const fs::path& folder, std::string_view pattern, const FoundPathSink& found)
{
    if (folder.empty())
        return true;
    // Canonical paths of the folders walked so far: a link back up the tree is not walked again.
    std::unordered_set<NativeText> walked;
    std::vector<NativeText> pending{withTrailingSeparator(folder.native())};
    std::vector<NativeText> subfolders;

    while (!pending.empty()) {
        const NativeText dir = std::move(pending.back());
        pending.pop_back();

        std::error_code ec;
        const fs::path canonical = fs::canonical(fs::path(dir), ec);
        if (ec || !walked.insert(canonical.native()).second)
            continue;

        subfolders.clear();
        for (const ListedName& entry : listInNameOrder(dir)) {
            if (entry.isDirectory)
                subfolders.push_back(dir + entry.name + fs::path::preferred_separator);
            if (matchesSearchPattern(nameText(entry.name), pattern) && !found(fs::path(dir + entry.name)))
                return false;
        }
        for (auto sub = subfolders.rbegin(); sub != subfolders.rend(); ++sub)
            pending.push_back(std::move(*sub));
    }
    return true;
}

std::string StripNulls(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

QString StripNulls(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace workbench
