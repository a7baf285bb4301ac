/*
 * Reads and writes the HLINK and HLINKTOOLTIP records. Reading walks a RecordCursor through a cell
 * range, a class GUID and a flags word; each set flag decides which length-prefixed field comes
 * next. Any SheetError from a short or oversized field becomes an empty result, so only that link
 * is lost. Writing lays out the same fields from a Hyperlink, picking a URL or a file moniker by
 * whether the target has a scheme. It returns empty data when there is nothing to point at or the
 * result exceeds one record.
 */
#include "sheet/io/xls/XlsHyperlinks.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sheet::io::xls {

namespace {

using Guid = std::array<std::uint8_t, 16>;

// As stored in the file (the first three fields little-endian).
constexpr Guid kStdLink = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr Guid kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr Guid kFileMoniker = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// Link flags.
constexpr std::uint32_t kHasMoniker = 0x01;
constexpr std::uint32_t kIsAbsolute = 0x02;
constexpr std::uint32_t kSiteGaveDisplayName = 0x04;
constexpr std::uint32_t kHasLocation = 0x08;
constexpr std::uint32_t kHasDisplayName = 0x10;
constexpr std::uint32_t kHasFrameName = 0x80;
constexpr std::uint32_t kMonikerSavedAsString = 0x100;

// Longest text kept from a link field; longer claims are damage.
constexpr std::size_t kMaxLinkChars = 32767;

// Reads the 16 bytes in file order, so they compare byte for byte with the constants above.
Guid guid(RecordCursor& c)
{
    Guid g;
    for (auto& b : g)
        b = c.u8();
    return g;
}

// `units` UTF-16 code units, up to the first NUL.
std::string utf16Text(RecordCursor& c, std::size_t units)
{
    // This is checked before allocating, so a damaged count cannot size the buffer; each unit
    // takes two bytes.
    if (units > c.remaining() / 2)
        throw SheetError(ErrorKind::Damaged, "link text runs past the record");
    std::vector<std::uint8_t> raw(2 * units);
    for (auto& b : raw)
        b = c.u8();
    std::size_t n = 0;
    // Stops at the first unit whose two bytes are both zero. All `units` were already consumed, so
    // the cursor sits past the whole field wherever the NUL is.
    while (n < units && (raw[2 * n] | raw[2 * n + 1]) != 0)
        ++n;
    std::string out;
    utf16::appendUtf16le(out, raw.data(), n);
    return out;
}

// HyperlinkString: a count of characters (terminating NUL included), then the characters.
std::string linkString(RecordCursor& c)
{
    // The count is capped before utf16Text checks it against the record, so an absurd value is
    // rejected at once.
    const std::uint32_t units = c.u32();
    if (units > kMaxLinkChars)
        throw SheetError(ErrorKind::Damaged, "link text too long");
    return utf16Text(c, units);
}

std::string urlMoniker(RecordCursor& c)
{
    // A byte count, then the address ending in NUL, maybe followed by a serial GUID and flags.
    const std::uint32_t bytes = c.u32();
    // The declared byte count must fit in what is left of the record.
    if (bytes > c.remaining())
        throw SheetError(ErrorKind::Damaged, "link address runs past the record");
    const std::size_t before = c.remaining();
    std::string url = utf16Text(c, bytes / 2);
    // utf16Text consumes 2 * (bytes / 2) bytes whatever the NUL position, so this skips only an
    // odd last byte. For example, bytes 41 consumes 40 and skips 1.
    c.skip(bytes - (before - c.remaining()));
    return url;
}

std::string fileMoniker(RecordCursor& c)
{
    const std::uint16_t up = c.u16();  // "../" steps before the path
    const std::uint32_t ansiLength = c.u32();
    if (ansiLength > c.remaining())
        throw SheetError(ErrorKind::Damaged, "link path runs past the record");
    std::string ansi;
    bool ended = false;
    // Every one of the ansiLength bytes is consumed. Bytes after the first NUL are dropped, and
    // the rest are widened as Latin-1, not decoded by code page.
    for (std::uint32_t i = 0; i < ansiLength; ++i) {
        const std::uint8_t b = c.u8();
        ended = ended || b == 0;
        if (!ended)
            utf16::appendLatin1(ansi, &b, 1);
    }
    c.skip(2 + 2 + 20);  // end server, version, reserved
    std::string path = ansi;
    // A zero size means no UTF-16 form follows, and the 8-bit path is kept.
    const std::uint32_t extraSize = c.u32();
    if (extraSize > 0) {
        if (extraSize > c.remaining())
            throw SheetError(ErrorKind::Damaged, "link path runs past the record");
        const std::uint32_t pathBytes = c.u32();
        c.skip(2);  // key value
        // The 6 bytes are the pathBytes count and the key just read, so the path must fit in the
        // rest of the extra block.
        if (pathBytes > extraSize - 6)
            throw SheetError(ErrorKind::Damaged, "link path runs past the record");
        path = utf16Text(c, pathBytes / 2);
        // Skips a trailing odd byte so the cursor stays aligned.
        c.skip(pathBytes % 2);
    }
    std::string out;
    // The up-level count becomes "../" prefixes. It is capped at 256 so a damaged count cannot
    // build a huge string.
    for (std::uint16_t i = 0; i < up && i < 256; ++i)
        out += "../";
    return out + path;
}

void putLinkString(std::vector<std::uint8_t>& d, const std::u16string& s)
{
    // The count includes the NUL, matching what linkString reads back.
    le::put32(d, std::uint32_t(s.size() + 1));
    for (char16_t u : s)
        le::put16(d, std::uint16_t(u));
    le::put16(d, 0);
}

void putGuid(std::vector<std::uint8_t>& d, const Guid& g) { d.insert(d.end(), g.begin(), g.end()); }

// "https:", "mailto:", "file:": a scheme of two or more letters. "C:\dir" is a path.
bool hasScheme(const std::string& target)
{
    const std::size_t colon = target.find(':');
    // Requiring at least two characters before the colon keeps drive letters such as "C:" out. A
    // leading colon gives 0 and fails too.
    if (colon == std::string::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char ch = target[i];
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        // The first character must be a letter; later ones may also be digits, '+', '-' or '.'. So
        // "x-y:" passes and "1a:" does not.
        if (!letter && !(i > 0 && ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.')))
            return false;
    }
    return true;
}

bool isAbsolutePath(const std::string& path)
{
    // A drive letter, or a leading slash or backslash, counts as absolute. "../a" and "a\b" do
    // not.
    if (path.size() >= 2 && path[1] == ':')
        return true;
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

void putFileMoniker(std::vector<std::uint8_t>& d, const std::string& path)
{
    // The path goes as it is ("../" steps included, no up-level count): some readers take only
    // its UTF-16 form, so that form is always written, after the 8-bit one.
    const std::u16string units = utf16::fromUtf8(path);
    le::put16(d, 0);
    le::put32(d, std::uint32_t(units.size() + 1));
    for (char16_t u : units)
        d.push_back(u < 0x80 ? std::uint8_t(u) : std::uint8_t('?'));
    d.push_back(0);
    le::put16(d, 0xFFFF);
    le::put16(d, 0xDEAD);
    d.insert(d.end(), 20, 0);
    // The extra block is 4 bytes of count plus 2 of key, then the path. For example, "a.txt" is 5
    // units, 10 bytes, giving size 16, which passes the reader's pathBytes <= extraSize - 6 check.
    le::put32(d, std::uint32_t(6 + 2 * units.size()));
    le::put32(d, std::uint32_t(2 * units.size()));
    le::put16(d, 3);
    for (char16_t u : units)
        le::put16(d, std::uint16_t(u));
}

void putRef8(std::vector<std::uint8_t>& d, const CellRect& r)
{
    le::put16(d, std::uint16_t(r.firstRow));
    le::put16(d, std::uint16_t(r.lastRow));
    le::put16(d, std::uint16_t(r.firstCol));
    le::put16(d, std::uint16_t(r.lastCol));
}

bool readRef8(RecordCursor& c, CellRect& rect)
{
    const std::uint16_t firstRow = c.u16();
    const std::uint16_t lastRow = c.u16();
    const std::uint16_t firstCol = c.u16();
    const std::uint16_t lastCol = c.u16();
    // A reversed range, or a first column past the grid, rejects the record. A last column past
    // the grid is clipped instead.
    if (firstRow > lastRow || firstCol > lastCol || firstCol >= kXlsGrid.cols)
        return false;
    rect = CellRect{firstRow, firstCol, lastRow, std::min<std::uint32_t>(lastCol, kXlsGrid.cols - 1)};
    return true;
}

} // namespace

std::optional<Hyperlink> readHyperlink(ByteSpan record)
{
    try {
        RecordCursor c(record);
        Hyperlink link;
        // A range that fails, or a class GUID other than the standard link, means the record is
        // not read as a link.
        if (!readRef8(c, link.rect) || guid(c) != kStdLink)
            return std::nullopt;
        c.skip(4);  // stream version
        const std::uint32_t flags = c.u32();
        if (flags & kHasDisplayName)
            link.display = linkString(c);
        if (flags & kHasFrameName)
            linkString(c);
        if (flags & kHasMoniker) {
            if (flags & kMonikerSavedAsString) {
                link.target = linkString(c);
            } else {
                const Guid kind = guid(c);
                if (kind == kUrlMoniker)
                    link.target = urlMoniker(c);
                else if (kind == kFileMoniker)
                    link.target = fileMoniker(c);
                else
                    return std::nullopt;  // a moniker of unknown length: nothing after it can be read
            }
        }
        if (flags & kHasLocation)
            link.location = linkString(c);
        // A link with only display text has nowhere to go, so it is dropped.
        if (link.target.empty() && link.location.empty())
            return std::nullopt;
        return link;
    } catch (const SheetError&) {
        return std::nullopt;
    }
}

bool readHyperlinkTooltip(ByteSpan record, CellRect& rect, std::string& tooltip)
{
    try {
        RecordCursor c(record);
        // The data repeats its own record id first; any other value means this is not a tooltip.
        if (c.u16() != rec::HlinkTooltip || !readRef8(c, rect))
            return false;
        // The tip runs to the end of the record. An odd trailing byte is ignored, and a NUL ends
        // the text early.
        tooltip = utf16Text(c, c.remaining() / 2);
        return true;
    } catch (const SheetError&) {
        return false;
    }
}

std::vector<std::uint8_t> hyperlinkRecord(const Hyperlink& link)
{
    std::vector<std::uint8_t> d;
    if (link.target.empty() && link.location.empty())
        return d;
    // A target with a scheme is written as a URL moniker; anything else is written as a file
    // moniker.
    const bool url = hasScheme(link.target);
    std::string target = link.target;
    std::string location = link.location;
    if (url && !location.empty()) {
        // Some readers lose an address that also has a text mark; after '#' in the address
        // every reader goes to the same place.
        target += '#' + location;
        location.clear();
    }
    putRef8(d, link.rect);
    putGuid(d, kStdLink);
    // Stream version; the reader skips these 4 bytes.
    le::put32(d, 2);
    std::uint32_t flags = 0;
    if (!link.display.empty())
        flags |= kHasDisplayName | kSiteGaveDisplayName;
    if (!target.empty()) {
        flags |= kHasMoniker;
        // Any URL and any drive or rooted path is absolute. A relative path leaves the bit clear.
        if (url || isAbsolutePath(target))
            flags |= kIsAbsolute;
    }
    if (!location.empty())
        flags |= kHasLocation;
    le::put32(d, flags);
    if (flags & kHasDisplayName)
        putLinkString(d, utf16::fromUtf8(link.display));
    if (flags & kHasMoniker) {
        if (url) {
            putGuid(d, kUrlMoniker);
            const std::u16string units = utf16::fromUtf8(target);
            le::put32(d, std::uint32_t(2 * (units.size() + 1)));
            for (char16_t u : units)
                le::put16(d, std::uint16_t(u));
            le::put16(d, 0);
        } else {
            putGuid(d, kFileMoniker);
            putFileMoniker(d, target);
        }
    }
    if (flags & kHasLocation)
        putLinkString(d, utf16::fromUtf8(location));
    // The size check covers everything built above. An oversized link yields empty data rather
    // than a split record.
    if (d.size() > rec::kMaxRecordData)
        d.clear();
    return d;
}

std::vector<std::uint8_t> hyperlinkTooltipRecord(const Hyperlink& link)
{
    std::vector<std::uint8_t> d;
    if (link.tooltip.empty())
        return d;
    // The record id is repeated at the start of the data, as readHyperlinkTooltip expects.
    le::put16(d, rec::HlinkTooltip);
    putRef8(d, link.rect);
    for (char16_t u : utf16::fromUtf8(link.tooltip))
        le::put16(d, std::uint16_t(u));
    // Terminating NUL; readHyperlinkTooltip stops its text here.
    le::put16(d, 0);
    if (d.size() > rec::kMaxRecordData)
        d.clear();
    return d;
}

} // namespace sheet::io::xls
