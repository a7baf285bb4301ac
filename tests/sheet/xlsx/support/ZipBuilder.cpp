/*
 * Writes zip archives through libzip and edits header fields in the bytes of finished archives.
 * writeZip adds each member with its own compression method and optional AES encryption, and
 * everything is written when zip_close runs. The patch functions scan the raw bytes for local
 * headers and central directory entries naming a member and overwrite a four-byte little-endian
 * field in each, so both headers agree with each other while no longer matching the data.
 */
#include "ZipBuilder.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace sheet::testing {

void writeZip(const std::filesystem::path& path, const std::vector<ZipMemberSpec>& members)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& m : members) {
        // With freep 0 libzip neither copies nor frees the buffer; it reads m.data during
        // zip_close, which happens while `members` is still alive.
        zip_source_t* src = zip_source_buffer(z, m.data.data(), m.data.size(), 0);
        const zip_int64_t index = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // A source the archive did not take must be freed by the caller before the archive is
        // dropped.
        if (index < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("cannot add " + m.name);
        }
        // Compression is set per member after adding it, using the index zip_file_add returned.
        zip_set_file_compression(z, zip_uint64_t(index), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (m.encrypted)
            zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, "secret");
    }
    // On a failed close the handle stays open, so it is discarded before throwing.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("cannot write " + path.string());
    }
}

namespace {

// Zip header fields are little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
void putU32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t getU32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    // Reads from the highest byte down, so the byte at `at` lands in the lowest eight bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
    return v;
}

std::uint16_t getU16(const std::string& bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
}

// Calls f(offsetOfField) for each header of `member`: `localField` / `centralField` are the
// field's offsets inside a local header and a central directory entry.
template <class F>
bool forEachHeader(std::string& bytes, const std::string& member, std::size_t localField, std::size_t centralField, F f)
{
    bool found = false;
    // Tries every byte offset; the bound leaves room for the 46-byte fixed part of a central
    // entry, which also covers the 30-byte local header.
    for (std::size_t i = 0; i + 46 <= bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0 && i + 30 <= bytes.size()) {
            const std::size_t nameLen = getU16(bytes, i + 26);
            // A whole-string compare plus the length check means "a.xml" does not match a member
            // named "a.xml.rels".
            if (bytes.compare(i + 30, nameLen, member) == 0 && nameLen == member.size()) {
                f(i + localField);
                found = true;
            }
        } else if (bytes.compare(i, 4, "PK\x01\x02") == 0) {
            const std::size_t nameLen = getU16(bytes, i + 28);
            if (bytes.compare(i + 46, nameLen, member) == 0 && nameLen == member.size()) {
                f(i + centralField);
                found = true;
            }
        }
    }
    return found;
}

} // namespace

// Offsets 22 and 24 are the uncompressed-size fields of the local header and the central entry;
// found is false when neither names the member.
bool patchDeclaredSize(std::string& zipBytes, const std::string& member, std::uint32_t size)
{
    return forEachHeader(zipBytes, member, 22, 24, [&](std::size_t at) { putU32(zipBytes, at, size); });
}

bool corruptCrc(std::string& zipBytes, const std::string& member)
{
    // Offsets 14 and 16 are the CRC-32 fields; XOR with 0x5A5A5A5A changes all four bytes, and
    // applying it again restores the original.
    return forEachHeader(zipBytes, member, 14, 16,
                         [&](std::size_t at) { putU32(zipBytes, at, getU32(zipBytes, at) ^ 0x5A5A5A5Au); });
}

} // namespace sheet::testing
