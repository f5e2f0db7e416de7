/*
 * Reads ZIP archives through libarchive in a single pass per call. decode, readMembers and
 * extractMembers each open a reader and hand it to walk, which checks a member's header before
 * their callback decides whether to inflate it. Inflation goes through pump, which counts each
 * block against the member's cap and against a budget shared by the whole call. Failures travel as
 * ProjectArchiveException, while the unique_ptr frees the libarchive handle on the way out.
 */
#include "core/services/export/zip_archive_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

#include "core/services/export/project_archive_exception.h"
#include "l10n/locale_format.h"

namespace quillora {

namespace {

struct ReadDeleter {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ReadDeleter>;
using Cause = ProjectArchiveException::Cause;

// What the ZIP library found wrong; its own words go to the log only.
ProjectArchiveException archiveError(struct archive* a) {
    // The string belongs to the archive and is null when no error was recorded, so it is copied
    // here, before unwinding frees the handle.
    const char* text = archive_error_string(a);
    return {Cause::damaged, text ? QString::fromUtf8(text) : QStringLiteral("damaged ZIP archive")};
}

ArchivePtr newZipReader() {
    ArchivePtr a(archive_read_new());
    if (!a) throw ProjectArchiveException(Cause::damaged, QStringLiteral("Cannot read ZIP archives"));
    // Only the ZIP format is enabled, so a file in another archive format is refused even though
    // libarchive could read it.
    archive_read_support_format_zip(a.get());
    archive_read_set_options(a.get(), "zip:hdrcharset=UTF-8");
    return a;
}

ArchivePtr openFile(const QString& path) {
    ArchivePtr a = newZipReader();
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        // A file that cannot be opened at all is not a damaged archive: say which it is.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) throw ProjectArchiveException::unreadable(path, probe.errorString());
        throw archiveError(a.get());
    }
    return a;
}

// The reader names the current member's method in the format name ("ZIP 2.0 (deflation)").
bool usesPlainMethod(struct archive* a) {
    // Call this only after a header was read, since the name depends on the current member. A
    // missing name becomes an empty text, which matches neither ending and so refuses the member.
    const char* format = archive_format_name(a);
    const QString name = format ? QString::fromLatin1(format) : QString();
    return name.endsWith(QLatin1String("(deflation)")) || name.endsWith(QLatin1String("(uncompressed)"));
}

// Walks the archive's members, checking each; `visit` gets every plain file and must read
// or leave its data. Directories are checked and passed over.
void walk(struct archive* a, const std::function<void(const QString& name)>& visit) {
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) break;
        // A warning still leaves a usable header; every other status ends the walk.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw archiveError(a);
        const char* utf8 = archive_entry_pathname_utf8(entry);
        if (!utf8)
            throw ProjectArchiveException(Cause::nameNotUtf8,
                                          QStringLiteral("A member name of the archive is not valid UTF-8"));
        const QString name = QString::fromUtf8(utf8);
        const mode_t type = archive_entry_filetype(entry);
        // Links are tested apart from the type, because a hard link can carry the type of a
        // regular file.
        const bool link = archive_entry_symlink(entry) != nullptr || archive_entry_hardlink(entry) != nullptr;
        if (!ZipArchiveReader::isSafeMemberName(name) || link || (type != AE_IFREG && type != AE_IFDIR))
            throw ProjectArchiveException::unsafeMember(name);
        if (!usesPlainMethod(a) || archive_entry_is_encrypted(entry))
            throw ProjectArchiveException(
                Cause::unsupportedMember,
                QStringLiteral("The archive member %1 is stored in a way this application does not read").arg(name), {name});
        // This comes after the checks, so a folder with an unsafe name also refuses the archive.
        // Data that `visit` leaves unread is skipped by the next header call.
        if (type == AE_IFDIR) continue;
        visit(name);
    }
}

// Hands the current member's data to `sink` in blocks, stopping at `cap` and at what the
// whole pass may still inflate.
void pump(struct archive* a, const QString& name, qint64 cap, qint64& budget,
          const std::function<void(const char*, qsizetype)>& sink) {
    char buffer[64 * 1024];
    qint64 read = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0) throw archiveError(a);
        if (n == 0) break;
        // Counted before the sink sees the block, so no block that crosses a limit is handed on.
        // With a cap of 64 MiB, 1024 full blocks of 64 KiB pass, since equality is allowed, and
        // one more byte throws.
        read += n;
        budget -= n;
        if (read > cap)
            throw ProjectArchiveException(Cause::memberTooLarge,
                                          QStringLiteral("The archive member %1 is larger than %2")
                                              .arg(name, LocaleFormat(QStringLiteral("en")).dataSizeLimit(cap)),
                                          {name, QString::number(cap)});
        if (budget < 0)
            throw ProjectArchiveException(Cause::tooLarge, QStringLiteral("The archive unpacks to more than it may hold"));
        sink(buffer, qsizetype(n));
    }
}

QByteArray readCurrent(struct archive* a, const QString& name, qint64 cap, qint64& budget) {
    QByteArray bytes;
    pump(a, name, cap, budget, [&](const char* data, qsizetype size) { bytes.append(data, size); });
    return bytes;
}

}  // namespace

bool ZipArchiveReader::isSafeMemberName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
    if (name.contains(QChar(0))) return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch()) return false;
    // Both separators count: the archive may be unpacked on Windows.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Whole steps are compared: "audio/../x" splits into "audio", ".." and "x" and is refused,
    // while "a..b" passes. The trailing slash of "audio/" only adds an empty step.
    for (const QString& step : name.split(separators))
        if (step == QLatin1String("..")) return false;
    return true;
}

QString ZipArchiveReader::safeBaseName(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // split gives at least one part, so constLast has an element to return: "audio/a.m4a" gives
    // "a.m4a", and "audio/" gives an empty text.
    const QString base = name.split(separators).constLast();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) return {};
    for (const QChar c : base)
        if (c.category() == QChar::Other_Control) return {};
    return base;
}

ZipArchiveReader ZipArchiveReader::decode(const QByteArray& archive, Limits limits) {
    ArchivePtr a = newZipReader();
    // libarchive reads these bytes in place, so `archive` must stay unchanged until the walk is
    // over.
    if (archive_read_open_memory(a.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK)
        throw archiveError(a.get());
    ZipArchiveReader reader;
    qint64 budget = limits.total;
    walk(a.get(), [&](const QString& name) {
        reader.members_.append({name, readCurrent(a.get(), name, limits.memoryMember, budget)});
    });
    return reader;
}

QHash<QString, QByteArray> ZipArchiveReader::readMembers(const QString& path, const QSet<QString>& names,
                                                         Limits limits) {
    ArchivePtr a = openFile(path);
    QHash<QString, QByteArray> found;
    qint64 budget = limits.total;
    walk(a.get(), [&](const QString& name) {
        // The first of several members with one name wins. Skipped members use none of the budget,
        // and the walk goes on after all names are found, so a bad member further on still refuses
        // the archive.
        if (names.contains(name) && !found.contains(name))
            found.insert(name, readCurrent(a.get(), name, limits.memoryMember, budget));
    });
    return found;
}

QHash<QString, QString> ZipArchiveReader::extractMembers(const QString& path, const FileTarget& target,
                                                         Limits limits, const std::function<void()>& written) {
    QHash<QString, QString> files;
    try {
        ArchivePtr a = openFile(path);
        qint64 budget = limits.total;
        walk(a.get(), [&](const QString& name) {
            const QString file = files.contains(name) ? QString() : target(name);
            if (file.isEmpty()) return;
            // If pump throws, `out` is destroyed without a commit and its temporary file is
            // dropped, so the catch block only has to delete committed files. An empty member
            // never reaches the sink but still becomes an empty file on commit.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly)) throw ProjectArchiveException::unwritable(file, out.errorString());
            pump(a.get(), name, limits.fileMember, budget, [&](const char* data, qsizetype size) {
                if (out.write(data, size) != size) throw ProjectArchiveException::unwritable(file, out.errorString());
            });
            if (!out.commit()) throw ProjectArchiveException::unwritable(file, out.errorString());
            // Recorded before `written` runs, so that a throw from that callback removes this file
            // too.
            files.insert(name, file);
            if (written) written();
        });
    } catch (...) {
        for (const QString& file : std::as_const(files)) QFile::remove(file);
        throw;
    }
    return files;
}

// decode keeps members that share a name, and the first one is returned here. An empty array means
// an empty member, nullopt a missing one.
std::optional<QByteArray> ZipArchiveReader::member(const QString& name) const {
    for (const Member& m : members_)
        if (m.name == name) return m.bytes;
    return std::nullopt;
}

}  // namespace quillora
