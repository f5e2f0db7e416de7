/*
 * Encodes the added members with libarchive, whose output goes block by block through
 * appendToBuffer into one byte array. Format, compression and options are set before the archive
 * is opened; then each member gives a header followed by its data. The steps whose status is
 * checked return an empty array on failure, which differs from an archive without members, since
 * that still holds its end record.
 */
#include "core/services/export/zip_archive_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace quillora {

namespace {

la_ssize_t appendToBuffer(struct archive*, void* buffer, const void* data, size_t size) {
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

struct ArchiveDeleter {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}  // namespace

QByteArray ZipArchiveWriter::encode() const {
    // Declared before the handle so that it is destroyed after it: freeing an archive that is
    // still open may write to this buffer once more.
    QByteArray out;
    std::unique_ptr<struct archive, ArchiveDeleter> a(archive_write_new());
    if (!a) return {};
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK) return {};
    if (archive_write_zip_set_compression_deflate(a.get()) != ARCHIVE_OK) return {};
    // Names are always stored as UTF-8, whatever the process locale.
    archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8");
    // One block per write, so the last block is not padded with zeros.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open2(a.get(), &out, nullptr, appendToBuffer, nullptr, nullptr) != ARCHIVE_OK) return {};

    const time_t mtime = time_t(modified_.toSecsSinceEpoch());
    for (const Member& member : members_) {
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        const QByteArray name = member.name.toUtf8();
        archive_entry_set_pathname_utf8(entry.get(), name.constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(member.bytes.size()));
        archive_entry_set_mtime(entry.get(), mtime, 0);
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return {};
        if (!member.bytes.isEmpty() &&
            archive_write_data(a.get(), member.bytes.constData(), size_t(member.bytes.size())) !=
                la_ssize_t(member.bytes.size()))
            return {};
    }
    // Closing writes the central directory, so `out` is a complete archive only after this
    // succeeds.
    if (archive_write_close(a.get()) != ARCHIVE_OK) return {};
    return out;
}

}  // namespace quillora
