#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillora::test {

// Builds the BZip2-compressed TAR archives the engine installs from.
class ParakeetTestArchives {
public:
    struct Entry {
        enum class Kind { file, directory, symlink };
        QString name;
        QByteArray content;  // the link target for a symlink
        Kind kind = Kind::file;
        int mode = 0644;
    };

    // The archive bytes, or empty when libarchive failed.
    static QByteArray tarBz2(const QList<Entry>& entries);

    // A runtime release holding `serverProgram` (the fake server's bytes) in bin/ and two libraries.
    static QList<Entry> runtimeEntries(const QString& serverProgram);
    // A model release holding the four model files, minus `leaveOut`.
    static QList<Entry> modelEntries(const QString& leaveOut = {});

    static QByteArray sha256(const QByteArray& bytes);
};

}  // namespace quillora::test
