/*
 * Opens encrypted .xlsx/.xlsm packages by decrypting the zip into an anonymous memory file and
 * passing that file's /proc path to the ordinary zip reader. decryptedZip pulls both streams from
 * the compound file and tries the default password. MemoryFile must outlive the reader call, and
 * asThePackage relabels any SheetError with the path the user chose.
 */
#include "sheet/io/crypto/EncryptedPackage.h"

#include "sheet/io/cfb/CompoundFileReader.h"
#include "sheet/io/crypto/OfficeCrypto.h"
#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SheetError.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sheet::io::crypto {

namespace {

// A file descriptor on memory, closed with the object: the zip reader opens it by its
// /proc/self/fd name like any file, while the plain text never reaches a disk.
class MemoryFile {
public:
    explicit MemoryFile(const std::vector<std::uint8_t>& bytes)
    {
        // MFD_CLOEXEC closes the descriptor across exec, so child programs do not inherit the
        // plain text.
        m_fd = memfd_create("decrypted-workbook", MFD_CLOEXEC);
        if (m_fd < 0)
            throw SheetError(ErrorKind::Io, std::string("cannot hold the decrypted workbook: ") + std::strerror(errno));
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A write may store only part of the buffer, so the loop resumes at done until every
            // byte is in.
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A zero return also counts as failure, so the loop never spins without progress. The
            // descriptor is closed here because a constructor that throws never runs the
            // destructor.
            if (n <= 0) {
                ::close(m_fd);
                throw SheetError(ErrorKind::Io, std::string("cannot hold the decrypted workbook: ") + std::strerror(errno));
            }
            done += std::size_t(n);
        }
    }
    ~MemoryFile() { ::close(m_fd); }
    // Copying is deleted so that two objects never close the same descriptor.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};

std::vector<std::uint8_t> decryptedZip(const std::filesystem::path& path)
{
    const auto file = cfb::CompoundFileReader::open(path);
    if (!file.hasStream("EncryptionInfo") || !file.hasStream("EncryptedPackage"))
        throw SheetError(ErrorKind::Damaged, "encrypted package without its EncryptionInfo or EncryptedPackage");
    auto zip = decryptPackage(file.readStream("EncryptionInfo"), file.readStream("EncryptedPackage"));
    // nullopt means the default password did not verify, so the file needs a password chosen by
    // the user.
    if (!zip)
        throw SheetError(ErrorKind::Encrypted, "the workbook is protected by a password");
    return std::move(*zip);
}

// Errors name the file the user chose, not the memory file.
template <class F>
auto asThePackage(const std::filesystem::path& path, F&& f)
{
    try {
        return f();
    } catch (const SheetError& e) {
        throw SheetError(e.kind(), e.what(), path.string());
    }
}

} // namespace

bool isEncryptedPackage(const std::filesystem::path& path)
{
    try {
        const auto file = cfb::CompoundFileReader::open(path);
        // One stream is enough, so a package that lacks the other still goes to the package
        // reader, which reports it as damaged.
        return file.hasStream("EncryptionInfo") || file.hasStream("EncryptedPackage");
    } catch (const SheetError&) {
        return false;
    }
}

std::unique_ptr<Workbook> readEncryptedPackage(const std::filesystem::path& path, SharedTables& tables)
{
    return asThePackage(path, [&] {
        // The decrypted vector is a temporary, freed once it is written into the memory file. The
        // file itself lasts until the lambda returns.
        const MemoryFile memory(decryptedZip(path));
        auto book = xlsx::readXlsx(memory.path(), tables);
        // Replaces the path the reader was given, which was the memory file's, with the user's
        // path.
        book->setPath(path);
        return book;
    });
}

std::vector<std::string> readEncryptedPackageSheetNames(const std::filesystem::path& path)
{
    return asThePackage(path, [&] {
        const MemoryFile memory(decryptedZip(path));
        return xlsx::readXlsxSheetNames(memory.path());
    });
}

} // namespace sheet::io::crypto
