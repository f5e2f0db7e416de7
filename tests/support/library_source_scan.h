#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quillora::test {

// Runs a scanner over every file of lib/ whose name matches one of the patterns.
class LibrarySourceScan {
public:
    // What the scanner found, given the path below lib/ and the file's text.
    using Scanner = std::function<QStringList(const QString& path, const QString& source)>;
    struct Result {
        QStringList findings;  // a file that could not be read is one too
        int files = 0;
    };
    static Result run(const QStringList& patterns, const Scanner& scanner);
    // Where the files are looked for, for a message that none was found.
    static QString root();
};

}  // namespace quillora::test
