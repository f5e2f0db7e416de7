/*
 * Unpacks a bzip2-compressed tar in two passes: first into a plain tar beside the archive, then
 * from that tar into the target folder. Both passes read through libarchive in blocks and throw
 * ParakeetException on damage or a failed write. Each entry name goes through safeTargetPath
 * before anything is written for it. The intermediate tar is removed on success and on failure.
 */
#include "core/services/transcription/parakeet/parakeet_archive_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

#include "core/services/transcription/parakeet_exception.h"

namespace quillora {
namespace {

// Frees the reader when its owner goes out of scope, also when an exception is thrown.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

constexpr size_t blockSize = 1 << 16;

// The reason text belongs to the archive, so it is copied into the exception before unwinding
// frees the reader. A null archive or reason leaves the message without a suffix.
[[noreturn]] void fail(const QString& what, archive* a) {
    const char* reason = a ? archive_error_string(a) : nullptr;
    throw ParakeetException(ParakeetException::Cause::archiveDamaged, what + (reason ? QStringLiteral(": ") + QString::fromUtf8(reason) : QString()));
}

ParakeetException unwritable(const QString& path, const QFile& out) {
    return ParakeetException(ParakeetException::Cause::writeFailed,
                             QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + out.errorString(), path);
}

// The tar reader enables no decompression filter, so it needs the plain tar from the first pass.
// The other reader treats the decompressed stream as one raw entry.
ArchiveReader openReader(const QString& path, bool tar) {
    ArchiveReader reader(archive_read_new());
    if (tar) {
        archive_read_support_format_tar(reader.get());
        archive_read_support_format_gnutar(reader.get());
    } else {
        archive_read_support_filter_bzip2(reader.get());
        archive_read_support_format_raw(reader.get());
    }
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), blockSize) != ARCHIVE_OK)
        fail(QStringLiteral("Cannot open archive ") + path, reader.get());
    return reader;
}

void decompress(const QString& archivePath, const QString& tarPath) {
    ArchiveReader reader = openReader(archivePath, false);
    archive_entry* entry = nullptr;
    if (archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
        fail(QStringLiteral("Cannot read archive ") + archivePath, reader.get());
    // The raw format accepts arbitrary bytes, so without this check a file that is not bzip2 would
    // be copied out as if it were the tar.
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_BZIP2)
        throw ParakeetException(ParakeetException::Cause::archiveDamaged, QStringLiteral("Not a BZip2 archive: ") + archivePath);
    QFile out(tarPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw unwritable(tarPath, out);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    for (;;) {
        const la_ssize_t n = archive_read_data(reader.get(), buffer.data(), buffer.size());
        if (n < 0) fail(QStringLiteral("Cannot decompress archive ") + archivePath, reader.get());
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n)
            throw unwritable(tarPath, out);
    }
    // Brings out write errors still held back by buffering before the second pass opens the tar.
    if (!out.flush())
        throw unwritable(tarPath, out);
}

void writeFile(archive* reader, const QString& path, mode_t mode) {
    // A tar may list a file without an earlier entry for its folder, so the parent is created
    // here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw unwritable(path, out);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    for (;;) {
        const la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
        if (n < 0) fail(QStringLiteral("Cannot read archive entry ") + path, reader);
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n)
            throw unwritable(path, out);
    }
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther;
    // Only the owner's execute bit is looked at: 0755 makes the file executable for everyone, 0644
    // for no one.
    if (mode & 0100) permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    out.setPermissions(permissions);
}

void unpackTar(const QString& tarPath, const QString& targetDir) {
    ArchiveReader reader = openReader(tarPath, true);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Warnings still yield a usable entry; only the more severe results, which are lower
        // numbers, stop the unpacking.
        if (status < ARCHIVE_WARN) fail(QStringLiteral("Cannot read archive ") + tarPath, reader.get());
        const char* rawName = archive_entry_pathname_utf8(entry);
        // The UTF-8 form can be null when the name cannot be converted. If the raw name is null
        // too, the empty name is rejected below.
        if (!rawName) rawName = archive_entry_pathname(entry);
        const QString name = QString::fromUtf8(rawName ? rawName : "");
        const QString target = ParakeetArchiveExtractor::safeTargetPath(targetDir, name);
        if (target.isEmpty()) throw ParakeetException(ParakeetException::Cause::archiveDamaged,
                                    QStringLiteral("Archive entry outside the target folder: ") + name);
        // Links could point anywhere on the disk, so they are left out like devices and pipes.
        if (archive_entry_hardlink(entry) != nullptr) continue;
        // Symbolic links, devices and pipes match neither branch; the next header call skips their
        // data.
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            QDir().mkpath(target);
        } else if (type == AE_IFREG) {
            writeFile(reader.get(), target, archive_entry_perm(entry));
        }
    }
}

}  // namespace

// Returns a cleaned path inside targetDir, or an empty string for a name that must be refused.
QString ParakeetArchiveExtractor::safeTargetPath(const QString& targetDir, const QString& entryName) {
    QString name = entryName;
    // Done first, so that "..\x" is split and refused just like "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses empty names, absolute paths and drive prefixes such as "C:".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only a whole part equal to ".." is refused; a name like "a..b" passes.
    for (const QString& part : parts)
        if (part == QLatin1String("..")) return {};
    // An entry named "." or "./" stands for the target folder itself.
    if (parts.isEmpty() || (parts.size() == 1 && parts.front() == QLatin1String("."))) return QDir::cleanPath(targetDir);
    return QDir::cleanPath(targetDir + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

void ParakeetArchiveExtractor::extract(const QString& archivePath, const QString& targetDir) {
    if (!QDir().mkpath(targetDir)) throw ParakeetException(ParakeetException::Cause::writeFailed, QStringLiteral("Cannot create folder ") + targetDir, targetDir);
    // For "model.tar.bz2" the intermediate file is "model.tar.bz2.tar", in the same folder.
    const QString tarPath = archivePath + QStringLiteral(".tar");
    try {
        decompress(archivePath, tarPath);
        unpackTar(tarPath, targetDir);
    } catch (...) {
        // Unwinding has already closed the file and the readers here. Entries unpacked before the
        // failure stay in targetDir.
        QFile::remove(tarPath);
        throw;
    }
    QFile::remove(tarPath);
}

}  // namespace quillora
