/*
 * Read and write little-endian integers and doubles byte by byte, so results do not depend on the
 * host's byte order. The get/set functions work on raw pointers, and the put functions append to a
 * vector.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Byte order helpers for the binary formats: compound files and BIFF records are little-endian.
namespace sheet::io::le {

// The low byte comes first: bytes 0x34, 0x12 give 0x1234.
inline std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t get64(const std::uint8_t* p) { return std::uint64_t(get32(p)) | (std::uint64_t(get32(p + 4)) << 32); }
// The 64 bits are copied into the double with memcpy, which is the defined way in C++ to
// reinterpret the bytes.
inline double getDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = get64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline void set16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void set32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// The put functions grow `out`; set16 and set32 instead overwrite bytes that must already exist.
inline void put8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void put64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    put32(out, std::uint32_t(v));
    put32(out, std::uint32_t(v >> 32));
}
inline void putDouble(std::vector<std::uint8_t>& out, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put64(out, bits);
}

} // namespace sheet::io::le
