/*
 * Walks the library's source folder recursively, passes each matching file to the scanner as text
 * and gathers all findings in one list.
 */
#include "support/library_source_scan.h"

#include <QDirIterator>
#include <QFile>

namespace quillora::test {

QString LibrarySourceScan::root() { return QStringLiteral(QUILLORA_SOURCE_DIR "/lib/"); }

LibrarySourceScan::Result LibrarySourceScan::run(const QStringList& patterns, const Scanner& scanner) {
    const QString base = root();
    Result result;
    QDirIterator it(base, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The base ends in a slash, so the rest has no leading one: `lib/core/a.cpp` is reported
        // as `core/a.cpp`.
        const QString relative = path.mid(base.size());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.findings << relative + QStringLiteral(": could not be read");
            continue;
        }
        result.findings << scanner(relative, QString::fromUtf8(file.readAll()));
        // Counts only files that were read, so a caller can tell an empty scan from a scan without
        // findings.
        ++result.files;
    }
    return result;
}

}  // namespace quillora::test
