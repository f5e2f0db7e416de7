#include "core/services/export/zip_archive_reader.h"

#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

#include "core/services/export/project_archive_exception.h"

namespace quillora {

namespace {

struct ReadDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

QString archiveError(struct archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("damaged ZIP archive");
}

}  // namespace

bool ZipArchiveReader::isSafeMemberName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
    if (name.contains(QChar(0))) return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch()) return false;
    // Both separators count: the archive may be unpacked on Windows.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& step : name.split(separators))
        if (step == QLatin1String("..")) return false;
    return true;
}

ZipArchiveReader ZipArchiveReader::decode(const QByteArray& archive) {
    std::unique_ptr<struct archive, ReadDeleter> a(archive_read_new());
    if (!a) throw ProjectArchiveException(QStringLiteral("Cannot read ZIP archives"));
    archive_read_support_format_zip(a.get());
    archive_read_set_options(a.get(), "zip:hdrcharset=UTF-8");
    if (archive_read_open_memory(a.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK)
        throw ProjectArchiveException(archiveError(a.get()));

    ZipArchiveReader reader;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw ProjectArchiveException(archiveError(a.get()));
        const char* utf8 = archive_entry_pathname_utf8(entry);
        if (!utf8) throw ProjectArchiveException(QStringLiteral("A member name of the archive is not valid UTF-8"));
        const QString name = QString::fromUtf8(utf8);
        const mode_t type = archive_entry_filetype(entry);
        const bool link = archive_entry_symlink(entry) != nullptr || archive_entry_hardlink(entry) != nullptr;
        if (!isSafeMemberName(name) || link || (type != AE_IFREG && type != AE_IFDIR))
            throw ProjectArchiveException(QStringLiteral("Neplatný archív - nebezpečná položka: %1").arg(name));
        if (type == AE_IFDIR) continue;

        QByteArray bytes;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n < 0) throw ProjectArchiveException(archiveError(a.get()));
            if (n == 0) break;
            bytes.append(buffer, qsizetype(n));
        }
        reader.members_.append({name, bytes});
    }
    return reader;
}

std::optional<QByteArray> ZipArchiveReader::member(const QString& name) const {
    for (const Member& m : members_)
        if (m.name == name) return m.bytes;
    return std::nullopt;
}

}  // namespace quillora
