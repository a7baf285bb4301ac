#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sheet::testing {

// Writes zip archives member by member (through libzip), and edits the bytes of finished ones
// to make the broken archives no ordinary writer produces.
struct ZipMemberSpec {
    std::string name;
    std::string data;
    bool stored = false;     // no compression
    bool encrypted = false;  // AES-256, password "secret"
};

void writeZip(const std::filesystem::path& path, const std::vector<ZipMemberSpec>& members);

// Sets the uncompressed size that the local header and the central directory declare for
// `member`. Returns false when the member is not found.
bool patchDeclaredSize(std::string& zipBytes, const std::string& member, std::uint32_t size);
// Flips the CRC both headers declare for `member`.
bool corruptCrc(std::string& zipBytes, const std::string& member);

} // namespace sheet::testing
