/*
 * Builds small bzip2-compressed tar archives in memory, laid out like the engine's runtime and
 * model releases, and computes their digests. A test takes one of the two prepared entry lists or
 * writes its own, has it packed, serves the bytes and gives the hash of those same bytes to the
 * service. Packing streams libarchive's output through a callback into a byte array, so no file is
 * written.
 */
#include "parakeet_test_archives.h"

#include <QCryptographicHash>
#include <QFile>
#include <archive.h>
#include <archive_entry.h>

#include "core/services/transcription/parakeet/parakeet_service.h"

namespace quillora::test {
namespace {

// libarchive calls this with each finished block; data is the array given to archive_write_open().
// Returning the full length reports the block as taken.
la_ssize_t appendTo(archive*, void* data, const void* buffer, size_t length) {
    static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

}  // namespace

QByteArray ParakeetTestArchives::tarBz2(const QList<Entry>& entries) {
    QByteArray out;
    archive* writer = archive_write_new();
    archive_write_add_filter_bzip2(writer);
    archive_write_set_format_pax_restricted(writer);
    // The writer keeps the address of out until it is closed, so out has to live at least that
    // long.
    if (archive_write_open(writer, &out, nullptr, appendTo, nullptr) != ARCHIVE_OK) {
        archive_write_free(writer);
        return {};
    }
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        const QByteArray name = e.name.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        // A fixed time keeps the headers independent of when the test runs.
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (e.kind == Entry::Kind::directory) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.kind == Entry::Kind::symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.content.constData());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, e.mode);
            // The tar header precedes the data and states its size, so the size must be known
            // before the header is written.
            archive_entry_set_size(entry, e.content.size());
        }
        archive_write_header(writer, entry);
        // Directories have no body, and a link's target already went into its header.
        if (e.kind == Entry::Kind::file && !e.content.isEmpty())
            archive_write_data(writer, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    // Closing pushes the remaining compressed data and the end of the archive through appendTo();
    // before that, out is incomplete.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

QList<ParakeetTestArchives::Entry> ParakeetTestArchives::runtimeEntries(const QString& serverProgram) {
    // The real bytes of the fake server are packed, so an engine installed from this archive can
    // be started.
    QFile fake(QStringLiteral(QUILLORA_FAKE_PARAKEET_SERVER));
    fake.open(QIODevice::ReadOnly);
    const QString top = QStringLiteral("sherpa-onnx-v1.13.4-release/");
    // Two libraries share a name but not their content, and three other files must not be
    // installed on Linux, so the selection can be checked.
    return {{top, {}, Entry::Kind::directory},
            {top + QStringLiteral("bin/") + serverProgram, fake.readAll(), Entry::Kind::file, 0755},
            {top + QStringLiteral("bin/other-tool"), "#!/bin/sh\n", Entry::Kind::file, 0755},
            {top + QStringLiteral("lib/libonnxruntime.so"), "first", Entry::Kind::file},
            {top + QStringLiteral("lib/extra/libonnxruntime.so"), "second", Entry::Kind::file},
            {top + QStringLiteral("lib/onnxruntime.DLL"), "windows library", Entry::Kind::file},
            {top + QStringLiteral("README.md"), "not a library", Entry::Kind::file}};
}

QList<ParakeetTestArchives::Entry> ParakeetTestArchives::modelEntries(const QString& leaveOut) {
    const QString top = QStringLiteral("sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8/");
    // A file outside the required set, as an extra the installer has to cope with.
    QList<Entry> entries{{top + QStringLiteral("test_wavs/0.wav"), "RIFF", Entry::Kind::file}};
    // The names come from the service itself. An empty leaveOut equals none of them and keeps the
    // set whole.
    for (const QString& file : ParakeetService::modelFiles())
        if (file != leaveOut) entries.append({top + file, ("model " + file).toUtf8(), Entry::Kind::file});
    return entries;
}

QByteArray ParakeetTestArchives::sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace quillora::test
