#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::cfb {

// Reads the top-level streams of a compound file (the container of .xls workbooks). Every sector
// chain is checked: loops, sectors outside the file and sizes the file cannot hold end in a
// SheetError (Damaged or LimitExceeded) instead of a crash or a large allocation.
class CompoundFileReader {
public:
    // Takes the whole file. Throws SheetError: NotAWorkbook without the signature, Damaged or
    // LimitExceeded for a broken header, FAT or directory.
    explicit CompoundFileReader(std::vector<std::uint8_t> bytes);

    // NotFound, Io, LimitExceeded (larger than kMaxFileSize), then as above.
    static CompoundFileReader open(const std::filesystem::path& path);

    static bool hasSignature(const std::uint8_t* data, std::size_t size);

    // Names (UTF-8) of the streams directly below the root storage, in directory order.
    std::vector<std::string> streamNames() const;
    // Name comparison ignores ASCII case, as the container does.
    bool hasStream(std::string_view name) const;
    // The stream's bytes; InvalidArgument when there is no such stream.
    std::vector<std::uint8_t> readStream(std::string_view name) const;

    static constexpr std::uint64_t kMaxFileSize = std::uint64_t(1) << 30;

private:
    struct Entry {
        std::string name;       // UTF-8
        std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    const std::uint8_t* sector(std::uint32_t id) const;
    std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                     std::uint64_t limit, const char* what) const;
    void readHeaderAndFat();
    void readDirectory();
    void readMiniFat();
    void collectTopLevel();
    const Entry* find(std::string_view name) const;

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_miniSectorSize = 64;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_sectorCount = 0;  // sectors the file holds
    std::uint32_t m_firstDirSector = 0;
    std::uint32_t m_firstMiniFatSector = 0;
    std::uint32_t m_miniFatSectorCount = 0;
    std::uint16_t m_majorVersion = 3;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_topLevel;   // indexes into m_entries
    std::vector<std::uint8_t> m_miniStream;
};

} // namespace sheet::io::cfb
