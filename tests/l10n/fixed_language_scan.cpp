#include "fixed_language_scan.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace quillora::test {
namespace {

// Files whose Slovak literals are not interface texts: the prompts sent to the models, the
// words the due-date reader understands, and the languages' names and own texts.
const QSet<QString>& keptFiles() {
    static const QSet<QString> files = {
        QStringLiteral("core/services/llm/llm_prompts.cpp"),
        QStringLiteral("core/services/llm/due_date_parser.cpp"),
        QStringLiteral("features/translator/services/translation_languages.cpp"),
    };
    return files;
}

// Single literals kept in files that hold other texts too: a language's own name, a mark
// the program reads back from stored titles, and a stored row's seed.
const QSet<QString>& keptLiterals() {
    static const QSet<QString> literals = {
        QStringLiteral("features/settings/sections/display_sections_controller.cpp:Slovenčina"),
        QStringLiteral("features/settings/sections/display_sections_controller.cpp:Čeština"),
        QStringLiteral("core/services/notes/synthesis_notes.cpp:[Syntéza]"),
        QStringLiteral("core/database/daos/system_seed_dao.cpp:Rýchle poznámky"),
    };
    return literals;
}

}  // namespace

bool FixedLanguageScan::isSlovak(const QString& text) {
    // Without "é", which English and French words have too ("clichés").
    static const QString letters = QString::fromUtf8("áäčďíĺľňóôŕšťúýžÁÄČĎÍĹĽŇÓÔŔŠŤÚÝŽ");
    for (const QChar c : text)
        if (letters.contains(c)) return true;
    // Slovak words written without diacritics that no other language of the code uses.
    static const QRegularExpression words(QStringLiteral(
        "\\b(Chyba|chyba|Skontrolujte|pripojenie|modely|celkovo|Zlyhanie|Prepis|Dnes|Zajtra|Stiahni|stiahni|"
        "Vyber|nahravky|Nastavenia|prosim|Pokracovat)\\b"));
    return words.match(text).hasMatch();
}

bool FixedLanguageScan::isLogStatement(const QString& statement) {
    static const QRegularExpression call(QStringLiteral(
        "(\\bLogger::print|(?<![\\w.:])print|(?<![\\w.:])log|\\blog_\\.\\w+|\\bkLog\\.\\w+|\\blog\\(\\)\\.\\w+|"
        "\\bqDebug|\\bqInfo|\\bqWarning|\\bqCritical|\\bconsole\\.\\w+)\\s*\\("));
    return call.match(statement).hasMatch();
}

QList<FixedLanguageScan::Literal> FixedLanguageScan::literals(const QString& source, const QString& suffix) {
    const bool cpp = suffix == QLatin1String("cpp") || suffix == QLatin1String("h");
    QList<Literal> found;
    QString statement;
    int line = 1;
    const qsizetype n = source.size();
    auto at = [&](qsizetype i) { return i < n ? source[i] : QChar(); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == '\n') {
            ++line;
            statement += c;
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < n && source[i] != '\n') ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            i += 2;
            while (i < n && !(source[i] == '*' && at(i + 1) == '/')) {
                if (source[i] == '\n') ++line;
                ++i;
            }
            i += 2;
        } else if (cpp && c == 'R' && at(i + 1) == '"' && (i == 0 || !source[i - 1].isLetterOrNumber())) {
            // A raw literal: R"delimiter( ... )delimiter".
            const qsizetype open = source.indexOf('(', i + 2);
            const QString close = ')' + source.mid(i + 2, open - i - 2) + '"';
            const qsizetype end = source.indexOf(close, open);
            Literal literal{line, source.mid(open + 1, end - open - 1), statement};
            found << literal;
            line += literal.text.count('\n');
            i = end + close.size();
        } else if (c == '"' || (!cpp && (c == '\'' || c == '`'))) {
            Literal literal{line, QString(), statement};
            ++i;
            while (i < n && source[i] != c) {
                if (source[i] == '\\' && i + 1 < n) {
                    literal.text += source[i + 1] == 'n' ? QChar('\n') : source[i + 1];
                    i += 2;
                    continue;
                }
                if (source[i] == '\n') ++line;
                literal.text += source[i++];
            }
            ++i;
            found << literal;
        } else if (cpp && c == '\'') {
            // A character literal (or a digit separator, which ends at once).
            ++i;
            while (i < n && source[i] != '\'' && source[i] != '\n') i += source[i] == '\\' ? 2 : 1;
            ++i;
        } else {
            statement = (c == ';' || c == '{' || c == '}') ? QString() : statement + c;
            ++i;
        }
    }
    return found;
}

bool FixedLanguageScan::isKept(const QString& path, const Literal& literal) {
    if (keptFiles().contains(path)) return true;
    if (keptLiterals().contains(path + ':' + literal.text)) return true;
    return isLogStatement(literal.statement);
}

QStringList FixedLanguageScan::findings(const QString& path, const QString& source) {
    QStringList lines;
    for (const Literal& literal : literals(source, QFileInfo(path).suffix())) {
        if (!isSlovak(literal.text) || isKept(path, literal)) continue;
        lines << QStringLiteral("%1:%2: \"%3\"").arg(path).arg(literal.line).arg(literal.text.left(80));
    }
    return lines;
}

}  // namespace quillora::test
