#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io::crypto {

// Whether the compound file at `path` is an encrypted .xlsx/.xlsm package (EncryptionInfo and
// EncryptedPackage streams) rather than an .xls. Damage is left for the reader to report.
bool isEncryptedPackage(const std::filesystem::path& path);

// Reads such a package with the default password. The decrypted zip stays in memory and is
// never written to disk. Throws SheetError: Encrypted when another password is needed.
std::unique_ptr<Workbook> readEncryptedPackage(const std::filesystem::path& path, SharedTables& tables);
std::vector<std::string> readEncryptedPackageSheetNames(const std::filesystem::path& path);

} // namespace sheet::io::crypto
