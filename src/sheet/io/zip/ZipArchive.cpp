/*
 * Opens a zip file read-only through libzip and checks it before anything is inflated. The
 * constructor reads the whole directory once, refusing too many entries or names that climb out of
 * the root, and indexes entries by lower-cased name. open() checks a member's declared size, the
 * running total of declared sizes and the compression ratio against ZipLimits, then returns a
 * ZipMember. Each read() on that member compares the bytes produced with the declared size and
 * reports them to countInflated(), which keeps a running total for the archive. libzip error codes
 * are mapped to ErrorKind values in kindOfZipError.
 */
#include "sheet/io/zip/ZipArchive.h"

#include "sheet/model/SheetError.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace sheet::io::zip {

namespace {

// Only A to Z change; other bytes, UTF-8 sequences included, are copied unchanged, so
// "[Content_Types].XML" and "[content_types].xml" share a key.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return out;
}

ErrorKind kindOfZipError(int code)
{
    switch (code) {
    case ZIP_ER_NOENT: return ErrorKind::NotFound;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return ErrorKind::Io;
    case ZIP_ER_NOZIP: return ErrorKind::NotAWorkbook;
    // Every form of encryption maps to Encrypted, whether or not a password was involved.
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return ErrorKind::Encrypted;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_OPNOTSUPP: return ErrorKind::Unsupported;
    case ZIP_ER_MEMORY: return ErrorKind::LimitExceeded;
    default: return ErrorKind::Damaged;  // CRC, INCONS, ZLIB, EOF, COMPRESSED_DATA, ...
    }
}

std::string zipErrorText(int code)
{
    // libzip formats a message only from a zip_error_t, so one is built from the bare code and
    // released after the text is copied out.
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

bool startsLikeZip(const std::filesystem::path& path)
{
    // Zero-filled, so a file shorter than two bytes or one that cannot be opened never matches;
    // gcount() confirms that both bytes were read.
    char head[2] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, 2);
    return in.gcount() == 2 && head[0] == 'P' && head[1] == 'K';
}

// An entry name that would leave the archive's root if it were ever extracted.
bool escapesArchive(std::string_view name)
{
    // Empty, rooted ("/x", "\x") and drive-style ("C:x") names are refused outright; the colon
    // test looks only at the second byte.
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return true;
    if (name.size() >= 2 && name[1] == ':')
        return true;
    std::size_t start = 0;
    // Splits on either slash and refuses any component that is exactly "..": "a/../b" and "a\.."
    // are refused, "..a" and "a..b" are not. Looping while start is at most the size tests the
    // last component too, and a trailing slash yields an empty one.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

ZipArchive::ZipArchive(const std::filesystem::path& path, ZipLimits limits)
    : m_path(path), m_limits(limits)
{
    int code = 0;
    // code is set only on failure and selects the ErrorKind below.
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip) {
        // A file that starts like a zip archive but has no readable directory was cut short or
        // damaged; it is still a workbook to the user.
        const ErrorKind kind = code == ZIP_ER_NOZIP && startsLikeZip(path) ? ErrorKind::Damaged : kindOfZipError(code);
        throw SheetError(kind, "cannot open the zip archive: " + zipErrorText(code), path.string());
    }

    // A destructor does not run when its constructor throws, so this block discards the handle
    // itself before passing the error on.
    try {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count < 0)
            throw SheetError(ErrorKind::Damaged, "the zip directory cannot be read", path.string());
        // Checked before reserve(), so a large count from the directory is refused before the map
        // allocates for it.
        if (std::uint64_t(count) > m_limits.maxEntries)
            throw SheetError(ErrorKind::LimitExceeded, "the archive holds too many entries (" + std::to_string(count) + ")",
                             path.string());
        m_entries.reserve(std::size_t(count));
        for (zip_int64_t i = 0; i < count; ++i) {
            // ZIP_FL_ENC_GUESS has libzip guess each name's encoding and return it as UTF-8.
            const char* raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!raw)
                throw SheetError(ErrorKind::Damaged, "an entry of the zip directory has no name", path.string());
            std::string name(raw);
            if (escapesArchive(name))
                throw SheetError(ErrorKind::Damaged, "the archive holds an entry named outside its root", name);
            // A duplicate name keeps its first entry, as the lookup of libzip itself does.
            std::string key = lowerAscii(name);
            // The entry keeps libzip's index for opening and the stored spelling for storedName()
            // and error messages.
            m_entries.try_emplace(std::move(key), Entry{std::uint64_t(i), std::move(name)});
        }
    } catch (...) {
        zip_discard(m_zip);
        throw;
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::contains(std::string_view name) const
{
    return m_entries.find(lowerAscii(name)) != m_entries.end();
}

const ZipArchive::Entry& ZipArchive::entry(std::string_view name) const
{
    // Callers may pass any case; the same lower-casing as in the constructor finds the entry, and
    // a missing name is reported as a missing required part.
    auto it = m_entries.find(lowerAscii(name));
    if (it == m_entries.end())
        throw SheetError(ErrorKind::Damaged, "a required part is missing from the package", std::string(name));
    return it->second;
}

const std::string& ZipArchive::storedName(std::string_view name) const { return entry(name).name; }

std::uint64_t ZipArchive::declaredSize(std::string_view name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // Returns 0 when libzip cannot stat the entry or does not know its size, the same value as for
    // an empty member.
    if (zip_stat_index(m_zip, entry(name).index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

std::uint64_t ZipArchive::plausibleSize(std::string_view name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, entry(name).index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    // Worked through: 5,000,000 bytes declared over 1,000 compressed gives min(5,000,000, 512 MiB)
    // = 5,000,000, then (1,000 + 1) × 1,032 = 1,033,032, the result. The + 1 keeps a zero
    // compressed size from capping the result at 0.
    std::uint64_t size = std::min<std::uint64_t>(st.size, m_limits.maxMemberSize);
    if (st.valid & ZIP_STAT_COMP_SIZE)
        size = std::min<std::uint64_t>(size, (st.comp_size + 1) * m_limits.maxRatio);
    return size;
}

ZipMember ZipArchive::open(std::string_view name)
{
    const Entry& e = entry(name);
    zip_stat_t st;
    zip_stat_init(&st);
    // Every check below uses only the directory's claims, so a member is refused before any of it
    // is inflated.
    if (zip_stat_index(m_zip, e.index, 0, &st) != 0)
        throw SheetError(ErrorKind::Damaged, "the zip entry cannot be read", e.name);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw SheetError(ErrorKind::Encrypted, "the package member is encrypted", e.name);
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        throw SheetError(ErrorKind::Damaged, "the zip entry declares no size", e.name);

    const std::uint64_t size = st.size;
    if (size > m_limits.maxMemberSize)
        throw SheetError(ErrorKind::LimitExceeded,
                         "the package member claims " + std::to_string(size) + " bytes, more than allowed", e.name);
    // m_reserved holds the declared sizes of members already opened, so with the default 512 MiB
    // total, a 300 MiB member opened after another of 300 MiB fails even though each passes alone.
    if (m_reserved + size > m_limits.maxTotalSize)
        throw SheetError(ErrorKind::LimitExceeded, "the package claims more uncompressed data than allowed", e.name);
    // Stored members are skipped, as are members under ratioCheckFrom (1 MiB by default). Example:
    // 2 MiB declared over 1,000 compressed bytes gives 2,097,152 / 1,000 = 2,097 > 1,032 and is
    // refused; the max() keeps a zero compressed size from dividing by zero.
    if (size >= m_limits.ratioCheckFrom && st.comp_method != ZIP_CM_STORE
        && size / std::max<std::uint64_t>(st.comp_size, 1) > m_limits.maxRatio)
        throw SheetError(ErrorKind::LimitExceeded, "the package member claims an impossible compression ratio", e.name);

    zip_file_t* file = zip_fopen_index(m_zip, e.index, 0);
    if (!file) {
        // The failed open leaves its error on the archive handle, so the code is read from there.
        const int code = zip_error_code_zip(zip_get_error(m_zip));
        throw SheetError(kindOfZipError(code), "cannot open the package member: " + zipErrorText(code), e.name);
    }
    // Reserved only once libzip has opened the member, so a refused or failed open adds nothing to
    // the total.
    m_reserved += size;
    return ZipMember(*this, file, e.name, size);
}

void ZipArchive::countInflated(std::uint64_t bytes, const std::string& member)
{
    m_inflated += bytes;
    if (m_inflated > m_limits.maxTotalSize)
        throw SheetError(ErrorKind::LimitExceeded, "the package inflates to more data than allowed", member);
}

ZipMember::ZipMember(ZipArchive& archive, zip_file* file, std::string name, std::uint64_t declared)
    : m_archive(&archive), m_file(file), m_name(std::move(name)), m_declared(declared)
{
}

ZipMember::ZipMember(ZipMember&& other) noexcept
    : m_archive(other.m_archive), m_file(other.m_file), m_name(std::move(other.m_name)),
      m_declared(other.m_declared), m_produced(other.m_produced), m_done(other.m_done)
{
    // Only the file handle is cleared in the source, so the moved-from member does not close the
    // file it handed over.
    other.m_file = nullptr;
}

ZipMember::~ZipMember()
{
    if (m_file)
        zip_fclose(m_file);
}

std::size_t ZipMember::read(char* buffer, std::size_t capacity)
{
    // After the end has been reached once, further calls return 0 without touching libzip.
    if (m_done || capacity == 0)
        return 0;
    // Never ask for more than the member declared plus one byte: a longer stream is a lie we
    // detect without inflating the rest of it.
    const std::uint64_t left = m_declared - m_produced + 1;
    // Example: with 100 declared and 0 produced, a 65,536-byte request becomes 101, so a stream of
    // 101 or more bytes trips the length check after a single read.
    const std::size_t want = std::size_t(std::min<std::uint64_t>(capacity, left));
    const zip_int64_t n = zip_fread(m_file, buffer, want);
    if (n < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(m_file));
        throw SheetError(kindOfZipError(code), "cannot inflate the package member: " + zipErrorText(code), m_name);
    }
    // Zero from libzip marks the end of the stream; ending before the declared size is truncation.
    if (n == 0) {
        if (m_produced != m_declared)
            throw SheetError(ErrorKind::Damaged, "the package member is shorter than declared", m_name);
        m_done = true;
        return 0;
    }
    m_produced += std::uint64_t(n);
    if (m_produced > m_declared)
        throw SheetError(ErrorKind::Damaged, "the package member is longer than declared", m_name);
    // Counted only after the length checks have passed.
    m_archive->countInflated(std::uint64_t(n), m_name);
    return std::size_t(n);
}

} // namespace sheet::io::zip
