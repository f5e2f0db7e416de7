#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quillora {

// Builds a ZIP archive in memory: Deflate-compressed members with UTF-8 names, in the
// order they are added.
class ZipArchiveWriter {
public:
    explicit ZipArchiveWriter(QDateTime modified = QDateTime::currentDateTime()) : modified_(std::move(modified)) {}

    void add(const QString& name, const QByteArray& bytes) { members_.append({name, bytes}); }

    // The encoded archive; empty when the encoder failed.
    QByteArray encode() const;

private:
    struct Member {
        QString name;
        QByteArray bytes;
    };
    QDateTime modified_;
    QList<Member> members_;
};

}  // namespace quillora
