#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Workbooks encrypted with the password the spreadsheet application uses when the user gave
// none: they open without asking, so they are read. Any other password stays a refusal.
namespace sheet::io::crypto {

inline constexpr std::u16string_view kDefaultPassword = u"VelvetSweatshop";

enum class Outcome { Decrypted, WrongPassword, Unsupported };

// A BIFF8 workbook stream whose globals hold the FILEPASS record at `filePassOffset` (its
// header). RC4 and RC4 CryptoAPI are understood; on success the stream is decrypted in place
// (record headers and the records that stay plain are left as they are). XOR obfuscation and
// anything unknown give Unsupported.
Outcome decryptWorkbookStream(std::vector<std::uint8_t>& stream, std::size_t filePassOffset,
                              std::u16string_view password = kDefaultPassword);

// The zip package of an encrypted .xlsx/.xlsm (the EncryptionInfo and EncryptedPackage streams
// of its compound file), with agile or standard encryption. nullopt: the password is not this
// one. Throws SheetError (Encrypted) for encryption methods it does not know, Damaged for
// broken data.
std::optional<std::vector<std::uint8_t>> decryptPackage(const std::vector<std::uint8_t>& encryptionInfo,
                                                        const std::vector<std::uint8_t>& encryptedPackage,
                                                        std::u16string_view password = kDefaultPassword);

} // namespace sheet::io::crypto
