// Zip packages in memory: libzip writes into a buffer source, whose bytes are read back.
#include "ExportZip.h"

#include <cstdio>

#include <zip.h>

#include "EngineInternal.h"

namespace EngineImpl {
namespace Exporting {

namespace {

// Every entry gets this time, so equal exports give equal bytes (2026-01-01 00:00 UTC).
const time_t EntryTime = 1767225600;

// The buffer source and the archive on it, freed however the writing ends.
class CZipInMemory {
public:
    CZipInMemory()
    {
        zip_error_init(&error);
        source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source)
            return;
        archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
        // The buffer outlives the archive: its bytes are read after the archive is closed.
        if (archive)
            zip_source_keep(source);
    }
    ~CZipInMemory()
    {
        if (archive)
            zip_discard(archive);
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
    }
    CZipInMemory(const CZipInMemory&) = delete;
    CZipInMemory& operator=(const CZipInMemory&) = delete;

    zip_t* Archive() const { return archive; }
    // Closes the archive (written into the buffer) and answers the buffer's bytes; false on a
    // failure.
    bool Close(CBytes& bytes)
    {
        if (zip_close(archive) != 0)
            return false;
        archive = nullptr;
        if (zip_source_open(source) != 0)
            return false;
        bool read = zip_source_seek(source, 0, SEEK_END) == 0;
        const zip_int64_t size = read ? zip_source_tell(source) : -1;
        read = read && size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
        if (read) {
            bytes.resize(static_cast<size_t>(size));
            read = size == 0 || zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
        }
        zip_source_close(source);
        return read;
    }

private:
    zip_error_t error;
    zip_source_t* source = nullptr;
    zip_t* archive = nullptr;
};

}  // namespace

void CZipPackage::Add(const std::string& name, std::string bytes, bool stored)
{
    for (const CEntry& entry : entries)
        if (entry.Name == name) {
            POBJ_INTERNAL_ERROR();
            return;
        }
    entries.push_back(CEntry{name, std::move(bytes), stored});
}

void CZipPackage::Add(const std::string& name, const CBytes& bytes, bool stored)
{
    Add(name, std::string(bytes.begin(), bytes.end()), stored);
}

CBytes CZipPackage::Finish() const
{
    CZipInMemory zip;
    CBytes bytes;
    bool written = zip.Archive() != nullptr;
    for (size_t i = 0; written && i < entries.size(); i++) {
        const CEntry& entry = entries[i];
        // The entries' bytes live until the archive is closed.
        zip_source_t* data = zip_source_buffer(zip.Archive(), entry.Bytes.data(), entry.Bytes.size(), 0);
        if (!data) {
            written = false;
            break;
        }
        const zip_int64_t index = zip_file_add(zip.Archive(), entry.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            written = false;
            break;
        }
        const zip_uint64_t at = static_cast<zip_uint64_t>(index);
        written = zip_set_file_compression(zip.Archive(), at, entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0 &&
                  zip_file_set_mtime(zip.Archive(), at, EntryTime, 0) == 0;
    }
    if (!written || !zip.Close(bytes)) {
        POBJ_INTERNAL_ERROR();
        return CBytes();
    }
    return bytes;
}

}  // namespace Exporting
}  // namespace EngineImpl
