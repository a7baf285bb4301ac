/*
 * Collects named streams with addStream, then build lays out a complete version 3 compound file in
 * one buffer. build packs small streams into the mini stream, counts the sectors every part needs,
 * grows the FAT and DIFAT until they can map themselves as well, and gives each part a run of
 * consecutive sector ids. It then writes the header, DIFAT, FAT, directory, mini FAT, mini stream
 * and large streams into those sectors. The directory lists the streams as a binary tree sorted by
 * the container's sibling order. build does not change the collected streams, so it can be called
 * more than once.
 */
#include "sheet/io/cfb/CompoundFileWriter.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <functional>

namespace sheet::io::cfb {

namespace {

constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kMiniSector = 64;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Ceiling division: 4096 bytes gives 8 sectors of 512, 4097 gives 9, and 0 gives 0.
std::uint32_t sectorsFor(std::uint64_t bytes, std::uint32_t size) { return std::uint32_t((bytes + size - 1) / size); }

// Only ASCII letters are upper-cased, which matches the reader's ASCII-only case folding.
std::u16string upper(std::u16string s)
{
    for (auto& c : s)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return s;
}

// The container orders siblings by name length first, then by upper-cased name.
bool siblingLess(const std::u16string& a, const std::u16string& b)
{
    // A shorter name sorts first whatever its letters are, so "ZZ" comes before "abc".
    if (a.size() != b.size())
        return a.size() < b.size();
    return upper(a) < upper(b);
}

} // namespace

void CompoundFileWriter::addStream(const std::string& name, std::vector<std::uint8_t> data)
{
    const auto units = utf16::fromUtf8(name);
    // Up to 31 units plus the terminating null fit the 64-byte name field of a directory entry.
    if (units.empty() || units.size() > 31)
        throw SheetError(ErrorKind::InvalidArgument, "compound file stream names have 1 to 31 characters", name);
    // Names are compared after upper-casing, so "Book" and "BOOK" count as duplicates.
    for (const auto& s : m_streams)
        if (upper(utf16::fromUtf8(s.name)) == upper(units))
            throw SheetError(ErrorKind::InvalidArgument, "duplicate stream name", name);
    // The size field written for version 3 is 32 bits, so larger streams cannot be described.
    if (data.size() > 0xFFFFFFFFull - kSector)
        throw SheetError(ErrorKind::LimitExceeded, "stream too large for a version 3 compound file", name);
    m_streams.push_back({name, std::move(data)});
}

std::vector<std::uint8_t> CompoundFileWriter::build() const
{
    const std::size_t n = m_streams.size();

    // Mini stream: small streams packed into 64-byte mini sectors.
    std::vector<std::uint32_t> miniStart(n, kEndOfChain), bigStart(n, kEndOfChain);
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint8_t> miniStream;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& data = m_streams[i].data;
        // Empty streams take no sectors at all; streams of 4096 bytes or more go to regular
        // sectors later.
        if (data.empty() || data.size() >= kMiniCutoff)
            continue;
        const std::uint32_t first = std::uint32_t(miniFat.size());
        const std::uint32_t count = sectorsFor(data.size(), kMiniSector);
        for (std::uint32_t k = 0; k < count; ++k)
            miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        miniStart[i] = first;
        miniStream.insert(miniStream.end(), data.begin(), data.end());
        // Pads to a 64-byte boundary so the next stream starts on its own mini sector; 100 bytes
        // become 128.
        miniStream.resize(std::size_t(miniFat.size()) * kMiniSector, 0);
    }

    // One entry more than there are streams, for the root: 3 streams need 512 bytes (1 sector), 4
    // need 640 bytes (2 sectors).
    const std::uint32_t dirSectors = sectorsFor((n + 1) * 128, kSector);
    const std::uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4, kSector);
    const std::uint32_t miniStreamSectors = sectorsFor(miniStream.size(), kSector);
    std::uint64_t dataSectors64 = 0;
    for (const auto& s : m_streams)
        if (s.data.size() >= kMiniCutoff)
            dataSectors64 += sectorsFor(s.data.size(), kSector);
    const std::uint64_t fixed64 = dataSectors64 + dirSectors + miniFatSectors + miniStreamSectors;
    // Keeps the fixed sectors times 512 within 0x7FFFFFFF bytes, so the uint32 counts below cannot
    // overflow.
    if (fixed64 > 0x7FFFFFFFull / kSector)
        throw SheetError(ErrorKind::LimitExceeded, "compound file too large");
    const auto fixedSectors = std::uint32_t(fixed64);

    // FAT and DIFAT sectors hold entries for themselves too: grow until everything fits.
    std::uint32_t fatSectors = 1, difatSectors = 0;
    // Adding FAT or DIFAT sectors raises the total they must map. With 128 fixed sectors and 1 FAT
    // sector the total is 129, which needs 2 FAT sectors; with 2 the total is 130, which still
    // needs 2, so the loop stops.
    for (;;) {
        const std::uint32_t total = fixedSectors + fatSectors + difatSectors;
        const std::uint32_t needFat = sectorsFor(std::uint64_t(total) * 4, kSector);
        // The header maps the first 109 FAT sectors; each DIFAT sector maps 127 more.
        const std::uint32_t needDifat = needFat > 109 ? sectorsFor(needFat - 109, kSector / 4 - 1) : 0;
        if (needFat <= fatSectors && needDifat <= difatSectors)
            break;
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }
    const std::uint32_t totalSectors = fixedSectors + fatSectors + difatSectors;

    // Filled with the free marker, so FAT entries past the last used sector read as free.
    std::vector<std::uint32_t> fat(std::size_t(fatSectors) * (kSector / 4), kFreeSect);
    std::uint32_t next = 0;
    // Hands out `count` consecutive sector ids from `next`, linked in order. A count of zero takes
    // nothing and returns the end marker.
    auto allocChain = [&](std::uint32_t count) {
        const std::uint32_t first = next;
        for (std::uint32_t k = 0; k < count; ++k)
            fat[first + k] = k + 1 < count ? first + k + 1 : kEndOfChain;
        next += count;
        return count ? first : kEndOfChain;
    };
    // Layout by id: FAT sectors from 0, then DIFAT, directory, mini FAT, mini stream, and finally
    // the large streams in the order they were added.
    const std::uint32_t fatFirst = next;
    for (std::uint32_t k = 0; k < fatSectors; ++k)
        fat[next++] = kFatSect;
    const std::uint32_t difatFirst = next;
    for (std::uint32_t k = 0; k < difatSectors; ++k)
        fat[next++] = kDifSect;
    const std::uint32_t dirFirst = allocChain(dirSectors);
    const std::uint32_t miniFatFirst = allocChain(miniFatSectors);
    const std::uint32_t miniStreamFirst = allocChain(miniStreamSectors);
    for (std::size_t i = 0; i < n; ++i)
        if (m_streams[i].data.size() >= kMiniCutoff)
            bigStart[i] = allocChain(sectorsFor(m_streams[i].data.size(), kSector));

    // One extra sector's room for the 512-byte header; sectorAt skips it the same way the reader's
    // sector() does.
    std::vector<std::uint8_t> out((std::size_t(totalSectors) + 1) * kSector, 0);
    auto sectorAt = [&](std::uint32_t id) { return out.data() + (std::size_t(id) + 1) * kSector; };

    // Header.
    std::uint8_t* h = out.data();
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, h);
    // Minor version 0x3E, major version 3, the byte order mark, sector shift 9 (512 bytes) and
    // mini sector shift 6 (64 bytes).
    le::set16(h + 24, 0x003E);
    le::set16(h + 26, 0x0003);
    le::set16(h + 28, 0xFFFE);
    le::set16(h + 30, 9);
    le::set16(h + 32, 6);
    le::set32(h + 44, fatSectors);
    le::set32(h + 48, dirFirst);
    le::set32(h + 56, kMiniCutoff);
    // With no mini FAT sectors, allocChain did not advance, so the end marker is written instead
    // of the unused id.
    le::set32(h + 60, miniFatSectors ? miniFatFirst : kEndOfChain);
    le::set32(h + 64, miniFatSectors);
    le::set32(h + 68, difatSectors ? difatFirst : kEndOfChain);
    le::set32(h + 72, difatSectors);
    // Header slots past the last FAT sector are marked free.
    for (std::uint32_t i = 0; i < 109; ++i)
        le::set32(h + 76 + 4 * i, i < fatSectors ? fatFirst + i : kFreeSect);

    // DIFAT sectors: the FAT sector ids past the first 109, chained.
    const std::uint32_t perDifat = kSector / 4 - 1;
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        std::uint8_t* s = sectorAt(difatFirst + d);
        for (std::uint32_t k = 0; k < perDifat; ++k) {
            const std::uint32_t idx = 109 + d * perDifat + k;
            // DIFAT sector d lists FAT sectors 109 + d*127 onward; slots past the last FAT sector
            // are marked free.
            le::set32(s + 4 * k, idx < fatSectors ? fatFirst + idx : kFreeSect);
        }
        // The last four bytes chain to the next DIFAT sector; the final one ends the chain.
        le::set32(s + 4 * perDifat, d + 1 < difatSectors ? difatFirst + d + 1 : kEndOfChain);
    }
    // The in-memory table is copied into the FAT sectors, 128 entries per sector.
    for (std::uint32_t k = 0; k < fatSectors; ++k) {
        std::uint8_t* s = sectorAt(fatFirst + k);
        for (std::uint32_t e = 0; e < kSector / 4; ++e)
            le::set32(s + 4 * e, fat[std::size_t(k) * (kSector / 4) + e]);
    }

    // Directory: root, then the streams as a balanced binary tree of siblings, all black.
    std::vector<std::u16string> names(n);
    for (std::size_t i = 0; i < n; ++i)
        names[i] = utf16::fromUtf8(m_streams[i].name);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = std::uint32_t(i);
    // The indexes are sorted by the container's sibling order; the streams themselves keep their
    // insertion order.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return siblingLess(names[a], names[b]); });
    std::vector<std::uint32_t> left(n, kNoStream), right(n, kNoStream);
    // Picks the middle of each sorted range as the subtree's node, so the tree's depth grows with
    // log2 of the stream count.
    std::function<std::uint32_t(std::size_t, std::size_t)> buildTree = [&](std::size_t lo, std::size_t hi) -> std::uint32_t {
        if (lo >= hi)
            return kNoStream;
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint32_t node = order[mid];
        left[node] = buildTree(lo, mid);
        right[node] = buildTree(mid + 1, hi);
        return node + 1;  // directory id: the root entry comes first
    };
    const std::uint32_t rootChild = buildTree(0, n);

    std::vector<std::uint8_t> dir(std::size_t(dirSectors) * kSector, 0);
    auto writeEntry = [&](std::size_t index, const std::u16string& name, std::uint8_t type, std::uint32_t l,
                          std::uint32_t r, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        std::uint8_t* e = dir.data() + index * 128;
        for (std::size_t k = 0; k < name.size(); ++k)
            le::set16(e + 2 * k, name[k]);
        // The length in bytes includes the terminator: "Root Entry" has 10 units and gets 22. An
        // empty name gets 0.
        le::set16(e + 64, std::uint16_t(name.empty() ? 0 : (name.size() + 1) * 2));
        e[66] = type;
        e[67] = 1;  // black
        le::set32(e + 68, l);
        le::set32(e + 72, r);
        le::set32(e + 76, child);
        le::set32(e + 116, start);
        le::set32(e + 120, size);
    };
    // The root entry's start and size describe the mini stream, which is where the reader looks
    // for small streams.
    writeEntry(0, u"Root Entry", 5, kNoStream, kNoStream, rootChild,
               miniStreamSectors ? miniStreamFirst : kEndOfChain, std::uint32_t(miniStream.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& data = m_streams[i].data;
        // An empty stream gets the end marker; others start at their mini sector or regular
        // sector, chosen by the same 4096 cutoff.
        const std::uint32_t start = data.empty() ? kEndOfChain : (data.size() < kMiniCutoff ? miniStart[i] : bigStart[i]);
        writeEntry(i + 1, names[i], 2, left[i], right[i], kNoStream, start, std::uint32_t(data.size()));
    }
    // The remaining slots in the last directory sector become empty entries (type 0) with no
    // siblings and no child.
    for (std::size_t i = n + 1; i < dir.size() / 128; ++i)
        writeEntry(i, u"", 0, kNoStream, kNoStream, kNoStream, 0, 0);
    for (std::uint32_t k = 0; k < dirSectors; ++k)
        std::copy(dir.begin() + std::ptrdiff_t(k) * kSector, dir.begin() + std::ptrdiff_t(k + 1) * kSector, sectorAt(dirFirst + k));

    // Mini FAT and mini stream.
    std::vector<std::uint8_t> miniFatBytes(std::size_t(miniFatSectors) * kSector, 0xFF);
    // The 0xFF fill leaves every mini FAT entry past the used ones as the free marker.
    for (std::size_t k = 0; k < miniFat.size(); ++k)
        le::set32(miniFatBytes.data() + 4 * k, miniFat[k]);
    for (std::uint32_t k = 0; k < miniFatSectors; ++k)
        std::copy(miniFatBytes.begin() + std::ptrdiff_t(k) * kSector, miniFatBytes.begin() + std::ptrdiff_t(k + 1) * kSector,
                  sectorAt(miniFatFirst + k));
    // The mini stream's sectors are consecutive, so one copy fills them; the tail of the last
    // sector stays zero from the buffer's initial fill.
    if (miniStreamSectors)
        std::copy(miniStream.begin(), miniStream.end(), sectorAt(miniStreamFirst));

    // A large stream's sectors are also consecutive, so its bytes are copied in one run; the last
    // sector's tail stays zero.
    for (std::size_t i = 0; i < n; ++i)
        if (bigStart[i] != kEndOfChain)
            std::copy(m_streams[i].data.begin(), m_streams[i].data.end(), sectorAt(bigStart[i]));
    return out;
}

} // namespace sheet::io::cfb
