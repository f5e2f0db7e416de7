#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace quillora {

// Bytes after inflation: a member that lies about its size is stopped at these.
struct ZipArchiveLimits {
    qint64 memoryMember = 64ll << 20;  // a member read into memory (the JSON documents)
    qint64 fileMember = 2ll << 30;     // a member written to a file (a recording)
    qint64 total = 8ll << 30;          // everything one pass inflates
};

// Reads ZIP archives member by member, so that no member is ever held whole unless it is
// asked for in memory, and then only up to a cap. Only plain files and folders with names
// that stay inside the archive's own tree, stored or compressed with Deflate, are
// accepted: an absolute name, a ".." step, a drive letter, a link or another compression
// method refuses the whole archive, so nothing it holds can be written outside the folder
// it is unpacked into.
class ZipArchiveReader {
public:
    struct Member {
        QString name;
        QByteArray bytes;
    };
    using Limits = ZipArchiveLimits;
    // For a member name: the file to write it to, or an empty text to leave it in the archive.
    using FileTarget = std::function<QString(const QString& member)>;

    // Throws ProjectArchiveException for a damaged archive, an unsafe member or a member
    // over its limit.
    static ZipArchiveReader decode(const QByteArray& archive, Limits limits = {});
    // The members of the archive file at `path` whose names are in `names`, read into
    // memory; every other member is checked and skipped.
    static QHash<QString, QByteArray> readMembers(const QString& path, const QSet<QString>& names,
                                                  Limits limits = {});
    // Streams the members `target` names into their files (written beside the target and
    // renamed at the end). Answers member name to written path; on a failure the files of
    // this call are removed before the exception goes on. `written` is told of each file
    // once it is in place.
    static QHash<QString, QString> extractMembers(const QString& path, const FileTarget& target,
                                                  Limits limits = {},
                                                  const std::function<void()>& written = {});

    const QList<Member>& members() const { return members_; }
    // The member of exactly this name.
    std::optional<QByteArray> member(const QString& name) const;

    static bool isSafeMemberName(const QString& name);
    // The last path component of a member name (either separator), or an empty text when
    // it could not name a file of its own: empty, "." or "..", or holding control characters.
    static QString safeBaseName(const QString& name);

private:
    QList<Member> members_;
};

}  // namespace quillora
