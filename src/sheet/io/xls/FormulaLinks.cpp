/*
 * Holds the link tables that formula tokens index into and converts between their entries and
 * formula text. The reading methods only look entries up and throw FormulaUnsupported for indices
 * that point nowhere or into another workbook. The compiling methods reuse a matching entry before
 * appending a new one. mark() and rollback() truncate every table back to recorded sizes, which
 * undoes those appends.
 */
#include "sheet/io/xls/FormulaLinks.h"

#include "sheet/io/xls/FormulaError.h"
#include "sheet/model/Address.h"
#include "sheet/model/AsciiCase.h"

namespace sheet::io::xls {

namespace {

// Besides what parseCellAddress accepts, R1C1-like text counts: a leading R or C followed only by
// R, C and digits, so "R2C3" and "RC" match but "Rates" does not.
bool looksLikeCellReference(std::string_view s)
{
    if (parseCellAddress(s))
        return true;
    // R1C1-style names are references too.
    if (!s.empty() && (s[0] == 'R' || s[0] == 'r' || s[0] == 'C' || s[0] == 'c')) {
        bool digitsOrRc = true;
        for (char c : s)
            if (!(c == 'R' || c == 'r' || c == 'C' || c == 'c' || (c >= '0' && c <= '9')))
                digitsOrRc = false;
        if (digitsOrRc)
            return true;
    }
    return false;
}

} // namespace

std::string quoteSheetName(std::string_view name)
{
    // Quoting is needed for an empty name, a leading digit, reference-like text, TRUE/FALSE, or
    // any character other than letters, digits, '_', '.' and bytes from 0x80 up.
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9') && !looksLikeCellReference(name)
                 && !equalsIgnoringAsciiCase(name, "TRUE") && !equalsIgnoringAsciiCase(name, "FALSE");
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                        || c == '_' || c == '.';
        if (!ok)
            plain = false;
    }
    if (plain)
        return std::string(name);
    // Embedded quotes are doubled, so "It's" becomes "'It''s'", and an empty name becomes "''".
    std::string out = "'";
    for (char c : name) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::optional<std::string> FormulaLinks::sheetPrefix(std::uint16_t ixti) const
{
    // Both indices come from file data, so each is range-checked; only a reference into this
    // workbook gets a prefix.
    if (ixti >= xti.size())
        throw FormulaUnsupported("EXTERNSHEET index out of range");
    const Xti& x = xti[ixti];
    if (x.book >= books.size())
        throw FormulaUnsupported("SUPBOOK index out of range");
    if (books[x.book].kind != BookKind::Self)
        throw FormulaUnsupported("reference to another workbook");
    return sheetSpanPrefix(x.firstSheet, x.lastSheet);
}

std::optional<std::string> FormulaLinks::sheetSpanPrefix(std::int32_t firstSheet, std::int32_t lastSheet) const
{
    // The -1 and -2 markers and positions past the sheet list give nullopt, which is shown as
    // #REF!.
    if (firstSheet < 0 || lastSheet < 0 || std::size_t(firstSheet) >= sheetNames.size()
        || std::size_t(lastSheet) >= sheetNames.size())
        return std::nullopt;
    if (firstSheet == lastSheet)
        return quoteSheetName(sheetNames[std::size_t(firstSheet)]) + "!";
    // A span is quoted as a whole when either end needs quotes.
    const std::string& a = sheetNames[std::size_t(firstSheet)];
    const std::string& b = sheetNames[std::size_t(lastSheet)];
    // quoteSheetName returns its input unchanged exactly when no quotes are needed. "Jan" and "My
    // Sheet" give "'Jan:My Sheet'!".
    if (quoteSheetName(a) == a && quoteSheetName(b) == b)
        return a + ":" + b + "!";
    std::string joined = a + ":" + b;
    std::string out = "'";
    for (char c : joined) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'!";
}

const std::string& FormulaLinks::nameText(std::uint32_t index1) const
{
    if (index1 == 0 || index1 > names.size())
        throw FormulaUnsupported("NAME index out of range");
    return names[index1 - 1].text;
}

std::string FormulaLinks::externNameText(std::uint16_t ixti, std::uint16_t index1) const
{
    if (ixti >= xti.size() || xti[ixti].book >= books.size())
        throw FormulaUnsupported("EXTERNSHEET index out of range");
    const Book& book = books[xti[ixti].book];
    // A NameX into the own book is an ordinary NAME index; only add-in books read their own
    // EXTERNNAME list.
    if (book.kind == BookKind::Self)
        return nameText(index1);
    if (book.kind == BookKind::External)
        throw FormulaUnsupported("name in another workbook");
    if (index1 == 0 || index1 > book.externNames.size())
        throw FormulaUnsupported("EXTERNNAME index out of range");
    return book.externNames[index1 - 1];
}

int FormulaLinks::sheetIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < sheetNames.size(); ++i)
        if (equalsIgnoringAsciiCase(sheetNames[i], name))
            return int(i);
    return -1;
}

int FormulaLinks::bookIndex(BookKind kind)
{
    for (std::size_t i = 0; i < books.size(); ++i)
        if (books[i].kind == kind)
            return int(i);
    // The own workbook's SUPBOOK comes first, as other writers place it.
    if (kind != BookKind::Self && books.empty())
        books.push_back(Book{BookKind::Self, {}});
    books.push_back(Book{kind, {}});
    return int(books.size() - 1);
}

std::uint16_t FormulaLinks::selfXti(int firstSheet, int lastSheet)
{
    const auto book = std::uint16_t(bookIndex(BookKind::Self));
    for (std::size_t i = 0; i < xti.size(); ++i)
        if (xti[i].book == book && xti[i].firstSheet == firstSheet && xti[i].lastSheet == lastSheet)
            return std::uint16_t(i);
    // Indices stop below 0xFFFF, which addInFunction uses as its not-found marker, so a real index
    // never collides with it.
    if (xti.size() >= 0xFFFF)
        throw FormulaUnsupported("too many EXTERNSHEET entries");
    xti.push_back({book, firstSheet, lastSheet});
    return std::uint16_t(xti.size() - 1);
}

std::pair<std::uint16_t, std::uint16_t> FormulaLinks::addInFunction(const std::string& function)
{
    // The add-in book shares one XTI entry whose sheets are both -2; if several exist, the last
    // one found is used.
    const auto book = std::uint16_t(bookIndex(BookKind::AddIn));
    std::uint16_t ixti = 0xFFFF;
    for (std::size_t i = 0; i < xti.size(); ++i)
        if (xti[i].book == book)
            ixti = std::uint16_t(i);
    if (ixti == 0xFFFF) {
        xti.push_back({book, -2, -2});
        ixti = std::uint16_t(xti.size() - 1);
    }
    auto& list = books[book].externNames;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (equalsIgnoringAsciiCase(list[i], function))
            return {ixti, std::uint16_t(i + 1)};
    list.push_back(function);
    return {ixti, std::uint16_t(list.size())};
}

std::uint32_t FormulaLinks::functionName(const std::string& text)
{
    // Any NAME with matching text is reused, whether or not it is a function; otherwise a function
    // NAME is appended.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (equalsIgnoringAsciiCase(names[i].text, text))
            return std::uint32_t(i + 1);
    names.push_back({text, true});
    return std::uint32_t(names.size());
}

FormulaLinks::Mark FormulaLinks::mark() const
{
    Mark m{books.size(), xti.size(), names.size(), {}};
    for (const auto& b : books)
        m.externNames.push_back(b.externNames.size());
    return m;
}

void FormulaLinks::rollback(const Mark& m)
{
    // Books added after mark() are dropped first, so the loop only touches books that mark()
    // counted; this assumes the tables only grew in between.
    books.resize(m.books);
    for (std::size_t i = 0; i < books.size(); ++i)
        books[i].externNames.resize(m.externNames[i]);
    xti.resize(m.xti);
    names.resize(m.names);
}

} // namespace sheet::io::xls
