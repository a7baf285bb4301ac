/*
 * Parses a compound file held wholly in memory and hands out the streams directly below its root.
 * The constructor runs four steps in a fixed order, each relying on the state left by the one
 * before: the header and FAT (collected through the header and the DIFAT chain), the directory
 * entries, the mini FAT and mini stream found through the root entry, and an in-order walk of the
 * root's sibling tree. After that the object is only read. readStream finds an entry by name and
 * follows its chain through the FAT or the mini FAT with chain(), which checks bounds and loops,
 * and sector() refuses any id past the file's end.
 */
#include "sheet/io/cfb/CompoundFileReader.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/model/AsciiCase.h"
#include "sheet/model/SheetError.h"

#include <fstream>

namespace sheet::io::cfb {

namespace {

// Chain markers from the container format; kFreeSect and kNoStream share the same bit pattern but
// are used in different tables.
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Every compound file starts with these eight bytes; hasSignature compares the first eight bytes
// of the input against them.
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Both helpers are [[noreturn]], so a check can end with one and the caller still compiles without
// a return value.
[[noreturn]] void damaged(const std::string& what)
{
    throw SheetError(ErrorKind::Damaged, "compound file: " + what);
}

[[noreturn]] void tooLarge(const std::string& what)
{
    throw SheetError(ErrorKind::LimitExceeded, "compound file: " + what);
}

// A count or size the file declares: beyond what any file may hold it is refused as a limit,
// beyond what this file holds (a cut-off file) as damage.
void checkClaim(std::uint64_t claimed, std::uint64_t available, std::uint64_t limit, const std::string& what)
{
    // The limit is tested first, so a huge count in a short file is reported as LimitExceeded
    // rather than Damaged.
    if (claimed > limit)
        tooLarge(what + " claims " + std::to_string(claimed) + ", more than allowed");
    if (claimed > available)
        damaged(what + " claims " + std::to_string(claimed) + ", more than the file holds");
}

} // namespace

bool CompoundFileReader::hasSignature(const std::uint8_t* data, std::size_t size)
{
    // The size is tested first so that memcmp never reads past a buffer shorter than eight bytes.
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

CompoundFileReader CompoundFileReader::open(const std::filesystem::path& path)
{
    std::error_code ec;
    // With an error_code, exists returns false on failure instead of throwing, so an unreadable
    // path is also reported as NotFound.
    if (!std::filesystem::exists(path, ec))
        throw SheetError(ErrorKind::NotFound, "file not found", path.string());
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        throw SheetError(ErrorKind::Io, "cannot read the file size", path.string());
    if (size > kMaxFileSize)
        throw SheetError(ErrorKind::LimitExceeded, "file larger than 1 GiB", path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SheetError(ErrorKind::Io, "cannot open the file", path.string());
    // An empty file skips the read; the constructor then rejects it as NotAWorkbook because it has
    // no signature.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        throw SheetError(ErrorKind::Io, "cannot read the file", path.string());
    return CompoundFileReader(std::move(bytes));
}

CompoundFileReader::CompoundFileReader(std::vector<std::uint8_t> bytes)
    : m_bytes(std::move(bytes))
{
    if (!hasSignature(m_bytes.data(), m_bytes.size()))
        throw SheetError(ErrorKind::NotAWorkbook, "not a compound file");
    // The constructor can be called directly with bytes that did not come through open, so the
    // size limit is checked again here.
    if (m_bytes.size() > kMaxFileSize)
        tooLarge("file larger than 1 GiB");
    // The order is required: the directory chain needs the FAT, the mini FAT needs the root entry
    // from the directory, and the top-level walk needs every entry.
    readHeaderAndFat();
    readDirectory();
    readMiniFat();
    collectTopLevel();
}

const std::uint8_t* CompoundFileReader::sector(std::uint32_t id) const
{
    if (id >= m_sectorCount)
        damaged("sector " + std::to_string(id) + " lies outside the file");
    // Sector ids count from the end of the header, which takes one sector's room: in version 3,
    // sector 0 starts at byte 512 and sector 2 at (2+1)*512 = 1536.
    return m_bytes.data() + (std::size_t(id) + 1) * m_sectorSize;
}

void CompoundFileReader::readHeaderAndFat()
{
    // A header of 512 bytes is needed before any field below can be read.
    if (m_bytes.size() < 512)
        damaged("truncated header");
    const std::uint8_t* h = m_bytes.data();
    m_majorVersion = le::get16(h + 26);
    const std::uint16_t shift = le::get16(h + 30);
    const std::uint16_t miniShift = le::get16(h + 32);
    if (le::get16(h + 28) != 0xFFFE)
        damaged("wrong byte order mark");
    // Only version 3 with 512-byte sectors (shift 9) or version 4 with 4096-byte sectors (shift
    // 12) is accepted.
    if (!((m_majorVersion == 3 && shift == 9) || (m_majorVersion == 4 && shift == 12)))
        damaged("unknown version or sector size");
    if (miniShift != 6)
        damaged("unknown mini sector size");
    m_sectorSize = 1u << shift;
    m_miniSectorSize = 1u << miniShift;
    m_miniCutoff = le::get32(h + 56);
    // Any cutoff other than 4096 is refused, so readStream can choose between the mini stream and
    // regular sectors with a fixed threshold.
    if (m_miniCutoff != 4096)
        damaged("unexpected mini stream cutoff");

    // A last sector cut short is accepted as if zero-padded, as other readers do.
    const std::size_t body = m_bytes.size() > m_sectorSize ? m_bytes.size() - m_sectorSize : 0;
    // Rounds up: a file of 512 + 700 bytes has a body of 700 bytes, which gives 2 sectors, and it
    // is padded with zeros to 1536 bytes.
    m_sectorCount = std::uint32_t((body + m_sectorSize - 1) / m_sectorSize);
    m_bytes.resize((std::size_t(m_sectorCount) + 1) * m_sectorSize, 0);
    h = m_bytes.data();  // the resize may have moved the bytes

    const std::uint32_t fatSectors = le::get32(h + 44);
    m_firstDirSector = le::get32(h + 48);
    m_firstMiniFatSector = le::get32(h + 60);
    m_miniFatSectorCount = le::get32(h + 64);
    std::uint32_t difatSector = le::get32(h + 68);
    const std::uint32_t difatCount = le::get32(h + 72);
    // With 512-byte sectors this is 2097152, the number of sectors in 1 GiB.
    const std::uint64_t maxSectors = kMaxFileSize / m_sectorSize;
    // Checked before the reserve below, so a forged count cannot cause a large allocation.
    checkClaim(fatSectors, m_sectorCount, maxSectors, "FAT sector count");
    checkClaim(difatCount, m_sectorCount, maxSectors, "DIFAT sector count");

    std::vector<std::uint32_t> fatIds;
    fatIds.reserve(fatSectors);
    // The header's own table at offset 76 lists up to 109 FAT sector ids; further ids come from
    // DIFAT sectors.
    for (std::uint32_t i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(le::get32(h + 76 + 4 * i));
    // Each DIFAT sector holds sectorSize/4 - 1 ids (127 for 512-byte sectors); its last four bytes
    // name the next DIFAT sector.
    const std::uint32_t perDifat = m_sectorSize / 4 - 1;
    std::uint32_t difatSeen = 0;
    while (fatIds.size() < fatSectors) {
        if (difatSector == kEndOfChain || difatSector == kFreeSect)
            damaged("DIFAT chain ends before all FAT sectors are listed");
        // The count is bounded by both the declared DIFAT count and the number of sectors, so a
        // cyclic chain stops with an error instead of running forever.
        if (++difatSeen > difatCount || difatSeen > m_sectorCount)
            damaged("DIFAT chain is longer than declared (loop?)");
        const std::uint8_t* d = sector(difatSector);
        for (std::uint32_t i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(le::get32(d + 4 * i));
        difatSector = le::get32(d + 4 * perDifat);
    }

    const std::uint32_t perSector = m_sectorSize / 4;
    // Entry i of the FAT names the sector that follows sector i in its chain.
    m_fat.resize(std::size_t(fatSectors) * perSector);
    for (std::size_t i = 0; i < fatIds.size(); ++i) {
        const std::uint8_t* s = sector(fatIds[i]);
        for (std::uint32_t k = 0; k < perSector; ++k)
            m_fat[i * perSector + k] = le::get32(s + 4 * k);
    }
}

// Returns exactly `limit` ids, starting at `start` and following `table`; hitting the end marker
// early, an id outside the table, or an id seen before throws Damaged.
std::vector<std::uint32_t> CompoundFileReader::chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                                     std::uint64_t limit, const char* what) const
{
    // `limit` is the number of sectors wanted (the stream's size); the walk stops there.
    if (limit > table.size())
        damaged(std::string(what) + " needs more sectors than the file has");
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(limit));
    // Marks visited ids, so any cycle is found within table.size() steps.
    std::vector<bool> seen(table.size(), false);
    std::uint32_t id = start;
    while (out.size() < limit) {
        if (id == kEndOfChain)
            damaged(std::string(what) + " ends early");
        if (id >= table.size())
            damaged(std::string(what) + " points to sector " + std::to_string(id) + " outside the table");
        if (seen[id])
            damaged(std::string(what) + " loops");
        seen[id] = true;
        out.push_back(id);
        id = table[id];
    }
    return out;
}

void CompoundFileReader::readDirectory()
{
    // The directory's length is not declared (version 3): follow its chain to the end.
    std::vector<std::uint32_t> ids;
    std::vector<bool> seen(m_fat.size(), false);
    std::uint32_t id = m_firstDirSector;
    // Only the end marker stops the walk; a free marker is too large for the bounds check below
    // and fails there.
    while (id != kEndOfChain) {
        // Both bounds are needed, because the FAT can hold more entries than the file has sectors.
        if (id >= m_fat.size() || id >= m_sectorCount)
            damaged("directory chain points outside the file");
        if (seen[id])
            damaged("directory chain loops");
        seen[id] = true;
        ids.push_back(id);
        id = m_fat[id];
    }
    if (ids.empty())
        damaged("no directory");
    // Entries are 128 bytes: 4 per 512-byte sector, 32 per 4096-byte sector.
    const std::uint32_t perSector = m_sectorSize / 128;
    m_entries.reserve(ids.size() * perSector);
    for (std::uint32_t sid : ids) {
        const std::uint8_t* s = sector(sid);
        for (std::uint32_t k = 0; k < perSector; ++k) {
            const std::uint8_t* e = s + 128 * k;
            Entry entry;
            // The length is in bytes and includes the terminating null; it is capped at 64 so the
            // read stays within the name field. For example, 12 bytes gives 6 units, and a zero
            // last unit leaves 5 characters.
            std::uint16_t nameBytes = le::get16(e + 64);
            if (nameBytes > 64)
                nameBytes = 64;
            std::size_t units = nameBytes / 2;
            if (units > 0 && le::get16(e + 2 * (units - 1)) == 0)
                --units;
            utf16::appendUtf16le(entry.name, e, units);
            entry.type = e[66];
            entry.left = le::get32(e + 68);
            entry.right = le::get32(e + 72);
            entry.child = le::get32(e + 76);
            entry.start = le::get32(e + 116);
            // Version 3 reads only the low 32 bits of the size field.
            entry.size = m_majorVersion == 3 ? le::get32(e + 120) : le::get64(e + 120);
            m_entries.push_back(std::move(entry));
        }
    }
    // The vector cannot be empty here: the chain had at least one sector, and each sector holds at
    // least four entries.
    if (m_entries[0].type != 5)
        damaged("first directory entry is not the root");
}

void CompoundFileReader::readMiniFat()
{
    const Entry& root = m_entries[0];
    // The root's size is the mini stream's length. When it is zero, both mini tables stay empty,
    // and readStream later reports any small stream as damaged because it claims more bytes than
    // the mini stream holds.
    if (root.size == 0)
        return;
    const std::uint64_t fileBytes = std::uint64_t(m_sectorCount) * m_sectorSize;
    checkClaim(root.size, fileBytes, kMaxFileSize, "mini stream size");
    checkClaim(m_miniFatSectorCount, m_sectorCount, kMaxFileSize / m_sectorSize, "mini FAT sector count");
    // The mini FAT's length comes from the header count, which chain() follows exactly.
    const auto fatIds = chain(m_firstMiniFatSector, m_fat, m_miniFatSectorCount, "mini FAT chain");
    const std::uint32_t perSector = m_sectorSize / 4;
    m_miniFat.reserve(fatIds.size() * perSector);
    for (std::uint32_t id : fatIds) {
        const std::uint8_t* s = sector(id);
        for (std::uint32_t k = 0; k < perSector; ++k)
            m_miniFat.push_back(le::get32(s + 4 * k));
    }
    // The mini stream itself sits in regular sectors. A root size of 1000 needs 2 sectors, so 1024
    // bytes are read and then cut to 1000.
    const std::uint64_t sectors = (root.size + m_sectorSize - 1) / m_sectorSize;
    const auto ids = chain(root.start, m_fat, sectors, "mini stream chain");
    m_miniStream.reserve(ids.size() * m_sectorSize);
    for (std::uint32_t id : ids) {
        const std::uint8_t* s = sector(id);
        m_miniStream.insert(m_miniStream.end(), s, s + m_sectorSize);
    }
    m_miniStream.resize(root.size);
}

void CompoundFileReader::collectTopLevel()
{
    // In-order walk of the root's sibling tree; every entry may be visited once.
    std::vector<bool> seen(m_entries.size(), false);
    std::vector<std::uint32_t> stack;
    std::uint32_t node = m_entries[0].child;
    // Uses an explicit stack instead of recursion, so a deep or degenerate sibling tree costs heap
    // memory, not call stack.
    while (node != kNoStream || !stack.empty()) {
        while (node != kNoStream) {
            if (node >= m_entries.size())
                damaged("directory entry points outside the directory");
            if (seen[node])
                damaged("directory tree loops");
            seen[node] = true;
            stack.push_back(node);
            // Descending left first makes m_topLevel follow the tree's in-order sequence.
            node = m_entries[node].left;
        }
        node = stack.back();
        stack.pop_back();
        // Entries of every type are kept here; the lookups below filter for streams (type 2).
        m_topLevel.push_back(node);
        node = m_entries[node].right;
    }
}

std::vector<std::string> CompoundFileReader::streamNames() const
{
    std::vector<std::string> names;
    // Storages, the root and empty entries are skipped; only streams (type 2) are listed.
    for (std::size_t i : m_topLevel)
        if (m_entries[i].type == 2)
            names.push_back(m_entries[i].name);
    return names;
}

const CompoundFileReader::Entry* CompoundFileReader::find(std::string_view name) const
{
    for (std::size_t i : m_topLevel)
        if (m_entries[i].type == 2 && equalsIgnoringAsciiCase(m_entries[i].name, name))
            return &m_entries[i];
    return nullptr;
}

bool CompoundFileReader::hasStream(std::string_view name) const { return find(name) != nullptr; }

std::vector<std::uint8_t> CompoundFileReader::readStream(std::string_view name) const
{
    const Entry* e = find(name);
    if (!e)
        throw SheetError(ErrorKind::InvalidArgument, "compound file has no stream " + std::string(name));
    std::vector<std::uint8_t> out;
    if (e->size == 0)
        return out;
    // A stream under the cutoff lives in the mini stream. One of 100 bytes needs (100+63)/64 = 2
    // mini sectors: 128 bytes are read and then cut to 100.
    if (e->size < m_miniCutoff) {
        if (e->size > m_miniStream.size())
            damaged("stream " + e->name + " claims more bytes than the mini stream holds");
        const std::uint64_t count = (e->size + m_miniSectorSize - 1) / m_miniSectorSize;
        const auto ids = chain(e->start, m_miniFat, count, "mini stream chain");
        out.reserve(ids.size() * m_miniSectorSize);
        for (std::uint32_t id : ids) {
            // The mini sector id is an offset into m_miniStream, in units of 64 bytes.
            const std::uint64_t at = std::uint64_t(id) * m_miniSectorSize;
            if (at + m_miniSectorSize > m_miniStream.size())
                damaged("mini sector " + std::to_string(id) + " lies outside the mini stream");
            out.insert(out.end(), m_miniStream.begin() + std::ptrdiff_t(at),
                       m_miniStream.begin() + std::ptrdiff_t(at + m_miniSectorSize));
        }
    } else {
        const std::uint64_t fileBytes = std::uint64_t(m_sectorCount) * m_sectorSize;
        // The claim is checked against the file's size before chain() reserves memory for it.
        checkClaim(e->size, fileBytes, kMaxFileSize, "size of stream " + e->name);
        const std::uint64_t count = (e->size + m_sectorSize - 1) / m_sectorSize;
        const auto ids = chain(e->start, m_fat, count, "stream chain");
        out.reserve(ids.size() * m_sectorSize);
        for (std::uint32_t id : ids) {
            const std::uint8_t* s = sector(id);
            out.insert(out.end(), s, s + m_sectorSize);
        }
    }
    // Drops the padding that the last sector or mini sector added.
    out.resize(e->size);
    return out;
}

} // namespace sheet::io::cfb
