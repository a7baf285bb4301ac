#include "sheet/io/xlsx/XlsxPackager.h"

#include "sheet/model/SheetError.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace sheet::io::xlsx {

namespace {

// A libzip source that reports its data as already deflated, with the size and CRC of the
// inflated data, so libzip copies it into the archive unchanged.
struct DeflatedSource {
    const DeflatedMember* member;
    std::size_t piece = 0;
    std::size_t offset = 0;
    zip_error_t error;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<DeflatedSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self->piece = 0;
            self->offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return zip_int64_t(self->read(static_cast<char*>(data), len));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = self->member->size;
            st->comp_size = self->member->compressedSize;
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = self->member->crc;
            st->encryption_method = ZIP_EM_NONE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::size_t read(char* out, std::size_t len)
    {
        std::size_t done = 0;
        while (done < len && piece < member->pieces.size()) {
            const std::string& bytes = member->pieces[piece];
            const std::size_t n = std::min(len - done, bytes.size() - offset);
            std::memcpy(out + done, bytes.data() + offset, n);
            done += n;
            offset += n;
            if (offset == bytes.size()) {
                ++piece;
                offset = 0;
            }
        }
        return done;
    }
};

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

void XlsxPackager::add(std::string name, DeflatedMember member)
{
    m_members.emplace_back(std::move(name), std::move(member));
}

void XlsxPackager::write(const std::filesystem::path& path)
{
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive)
        throw SheetError(ErrorKind::Io, "cannot start the workbook file", path.string());
    auto fail = [&](const char* what) {
        throw SheetError(ErrorKind::Io, std::string(what) + ": " + zip_strerror(archive.get()), path.string());
    };
    for (const auto& [name, member] : m_members) {
        auto* state = new DeflatedSource{&member, 0, 0, {}};
        zip_error_init(&state->error);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&DeflatedSource::callback, state, &error);
        zip_error_fini(&error);
        if (!source) {
            zip_error_fini(&state->error);
            delete state;
            fail("cannot add a part to the workbook");
        }
        if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail("cannot add a part to the workbook");
        }
    }
    zip_t* z = archive.get();
    if (zip_close(z) != 0)
        fail("cannot write the workbook");
    archive.release();
}

} // namespace sheet::io::xlsx
