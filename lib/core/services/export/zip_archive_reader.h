#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quillora {

// Decodes a whole ZIP archive held in memory. Only plain files and folders with names
// that stay inside the archive's own tree are accepted: an absolute name, a ".." step, a
// drive letter or a link refuses the whole archive, so nothing it holds can be written
// outside the folder it is unpacked into.
class ZipArchiveReader {
public:
    struct Member {
        QString name;
        QByteArray bytes;
    };

    // Throws ProjectArchiveException for a damaged archive or an unsafe member.
    static ZipArchiveReader decode(const QByteArray& archive);

    const QList<Member>& members() const { return members_; }
    // The member of exactly this name.
    std::optional<QByteArray> member(const QString& name) const;

    static bool isSafeMemberName(const QString& name);

private:
    QList<Member> members_;
};

}  // namespace quillora
