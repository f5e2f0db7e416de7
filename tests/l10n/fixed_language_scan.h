#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quillora::test {

// Finds string literals with Slovak text in C++, QML and JavaScript sources. Comments are
// skipped; a literal counts as Slovak when it holds a letter of the Slovak alphabet outside
// ASCII or one of a few Slovak words that need none. Kept: literals in a statement that
// writes a log line, and the files and literals `isKept` names.
class FixedLanguageScan {
public:
    struct Literal {
        int line = 0;
        QString text;
        // The code of the statement before the literal (comments and literals left out).
        QString statement;
    };

    // Every string literal of `source`, a file of the kind its `suffix` names ("cpp", "qml").
    static QList<Literal> literals(const QString& source, const QString& suffix);
    static bool isSlovak(const QString& text);
    // A statement that writes a log line: the literals in it go to developers only.
    static bool isLogStatement(const QString& statement);
    // "path:line: text" for each Slovak literal of `source` that is not kept. `path` is
    // relative to lib/.
    static QStringList findings(const QString& path, const QString& source);

private:
    static bool isKept(const QString& path, const Literal& literal);
};

}  // namespace quillora::test
