#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace sheet::io::zip {

// What an archive may claim before we refuse it. Checked against the declared sizes before any
// member is inflated, and against the bytes actually produced while inflating.
struct ZipLimits {
    // A merge holds one source beside the result; a source's model takes a few times its XML.
    std::uint64_t maxMemberSize = std::uint64_t(512) << 20;  // one member, uncompressed
    std::uint64_t maxTotalSize = std::uint64_t(512) << 20;   // every member read from one archive
    std::uint64_t maxEntries = 100000;
    // Deflate cannot exceed about 1032:1; a member claiming more lies about its size. Below that,
    // very repetitive XML legitimately reaches a few hundred to one, so only large members are held
    // to the ratio.
    std::uint32_t maxRatio = 1032;
    std::uint64_t ratioCheckFrom = std::uint64_t(1) << 20;
};

class ZipArchive;

// One member being inflated. Reads in chunks; read() returns 0 at the end, once the CRC and the
// declared size have been confirmed. Throws SheetError.
class ZipMember {
public:
    ZipMember(ZipMember&&) noexcept;
    ZipMember& operator=(ZipMember&&) = delete;
    ~ZipMember();

    std::size_t read(char* buffer, std::size_t capacity);
    const std::string& name() const { return m_name; }
    std::uint64_t declaredSize() const { return m_declared; }

private:
    friend class ZipArchive;
    ZipMember(ZipArchive& archive, struct zip_file* file, std::string name, std::uint64_t declared);

    ZipArchive* m_archive;
    struct zip_file* m_file;
    std::string m_name;
    std::uint64_t m_declared;
    std::uint64_t m_produced = 0;
    bool m_done = false;
};

// A read-only zip archive on libzip that refuses hostile input: entry names leaving the archive
// ("..", absolute or drive paths), encrypted entries, declared sizes and ratios past the limits,
// bad CRCs, truncation. Member names are looked up ignoring ASCII case, as package part names are.
// Every failure is a SheetError whose where() names the archive member or the file.
class ZipArchive {
public:
    explicit ZipArchive(const std::filesystem::path& path, ZipLimits limits = {});
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    bool contains(std::string_view name) const;
    // The name as stored in the archive, for a name that contains() accepts.
    const std::string& storedName(std::string_view name) const;

    // Uncompressed size the archive declares for a member (not yet checked against its data).
    std::uint64_t declaredSize(std::string_view name) const;
    // The most a member can inflate to: its declared size, held to the ratio deflate can reach.
    std::uint64_t plausibleSize(std::string_view name) const;

    ZipMember open(std::string_view name);

    const std::filesystem::path& path() const { return m_path; }

private:
    friend class ZipMember;
    struct Entry {
        std::uint64_t index;
        std::string name;
    };
    const Entry& entry(std::string_view name) const;
    void countInflated(std::uint64_t bytes, const std::string& member);

    std::filesystem::path m_path;
    ZipLimits m_limits;
    struct zip* m_zip = nullptr;
    std::unordered_map<std::string, Entry> m_entries;  // key: name in ASCII lower case
    std::uint64_t m_inflated = 0;
    std::uint64_t m_reserved = 0;  // declared sizes of members opened so far
};

} // namespace sheet::io::zip
