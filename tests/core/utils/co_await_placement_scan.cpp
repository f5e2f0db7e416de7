/*
 * Finds co_await expressions inside a condition or under an operator by reading the text, without
 * a C++ parser. Comments and literals are first blanked in place and brackets paired up, so an
 * offset means the same in the source, the blanked code and the partner table. From each co_await
 * the search then climbs outward one bracket level at a time, looking for an operator on that
 * level or a condition keyword before the bracket, until it finds a reason or reaches a brace or
 * the top level.
 */
#include "co_await_placement_scan.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

namespace quillora::test {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source with comments and literals turned to spaces (line breaks kept), so that only
// code is left to read.
std::string codeOnly(std::string s) {
    const size_t n = s.size();
    // Overwrites instead of erasing, so offsets and line numbers stay those of the source.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (s[k] != '\n') s[k] = ' ';
    };
    // Each branch steps over a whole comment or literal, so a // inside a string is not taken for
    // a comment.
    for (size_t i = 0; i < n;) {
        if (s.compare(i, 2, "//") == 0) {
            const size_t end = s.find('\n', i);
            blank(i, end == std::string::npos ? n : end);
            i = end == std::string::npos ? n : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !isWordChar(s[i - 1]) || s[i - 1] == '8' ||
                                                                   s[i - 1] == 'u' || s[i - 1] == 'U' || s[i - 1] == 'L')) {
            const size_t open = s.find('(', i + 2);
            if (open == std::string::npos) break;
            // A raw string ends only at its own delimiter: R"x(...)x" gives )x" here, so quotes
            // and lone brackets inside do not end it.
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            blank(i + 1, stop);
            i = stop;
        } else if (s[i] == '"' || (s[i] == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
            const char quote = s[i];
            size_t k = i + 1;
            while (k < n && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
            // The quotes stay and only the inside goes. The walk jumps two characters at a
            // backslash, so \" does not close the string, and stops at a line break, so an
            // unclosed quote blanks no more than the rest of its line.
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return s;
}

// For every bracket, the position of its partner (npos when it has none).
std::vector<size_t> partners(const std::string& code) {
    std::vector<size_t> match(code.size(), std::string::npos);
    std::vector<size_t> open;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            open.push_back(i);
        } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
            match[i] = open.back();
            match[open.back()] = i;
            open.pop_back();
        }
    }
    return match;
}

struct Level {
    size_t opener;       // the bracket this level is in, npos at the top
    std::string tokens;  // this level's code around the wait, nested brackets left empty
};

// The code of one level around `at`: from the last `,` or `;` before it to the next one
// (or the level's brackets), with the inside of every nested bracket pair left out.
Level levelAround(const std::string& code, const std::vector<size_t>& match, size_t at) {
    const auto none = std::string::npos;
    Level level{none, {}};
    size_t from = at;
    while (from > 0) {
        const char c = code[from - 1];
        if ((c == ')' || c == ']' || c == '}') && match[from - 1] != none) {
            from = match[from - 1];
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            level.opener = from - 1;
            break;
        }
        if (c == ',' || c == ';') break;
        --from;
    }
    size_t to = at;
    while (to < code.size()) {
        const char c = code[to];
        // When the climb passes a bracket as the start, this steps over its whole group first, so
        // the text to the right of the group is read too.
        if ((c == '(' || c == '[' || c == '{') && match[to] != none) {
            to = match[to] + 1;
            continue;
        }
        if (c == ')' || c == ']' || c == '}' || c == ',' || c == ';') break;
        ++to;
    }
    for (size_t k = from; k < to; ++k) {
        level.tokens += code[k];
        if ((code[k] == '(' || code[k] == '[' || code[k] == '{') && match[k] != none && match[k] < to) {
            // The loop's own step then lands on the closing bracket, so f(a && b) is copied as f()
            // and its inner operator is not seen at this level.
            k = match[k] - 1;
        }
    }
    return level;
}

// The keyword whose condition a `(` opens, or empty.
QString conditionKeyword(const std::string& code, size_t paren) {
    size_t end = paren;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
    size_t begin = end;
    while (begin > 0 && isWordChar(code[begin - 1])) --begin;
    std::string word = code.substr(begin, end - begin);
    if (word == "constexpr") return QStringLiteral("if");
    if (word == "if" || word == "while" || word == "for" || word == "switch") return QString::fromStdString(word);
    return {};
}

// The operator of `tokens` that takes the wait as an operand, or empty.
QString operatorIn(const std::string& tokens) {
    // For &&, ||, < and > whitespace is required on both sides, which keeps auto&& and template
    // brackets out; != stands before ! so that it is reported whole.
    static const QRegularExpression op(
        QStringLiteral("(\\s&&\\s|\\s\\|\\|\\s|!=|==|<=|>=|\\s<\\s|\\s>\\s|!|\\?|\\band\\b|\\bor\\b|\\bnot\\b)"));
    const QRegularExpressionMatch m = op.match(QString::fromStdString(tokens));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

QStringList CoAwaitPlacementScan::findings(const QString& path, const QString& source) {
    const std::string code = codeOnly(source.toStdString());
    const std::vector<size_t> match = partners(code);
    QStringList found;
    static const std::string keyword = "co_await";
    for (size_t at = code.find(keyword); at != std::string::npos; at = code.find(keyword, at + 1)) {
        const size_t after = at + keyword.size();
        // Skips longer names that contain the keyword, such as co_await_helper.
        if ((at > 0 && isWordChar(code[at - 1])) || (after < code.size() && isWordChar(code[after]))) continue;
        QString why;
        for (size_t cur = at; why.isEmpty();) {
            // For if (use(co_await f(), 2)) the first level is co_await f() inside use(, which is
            // no keyword; the next is use() inside if (, which gives the reason. The operator is
            // tried first, so if (!co_await f()) is reported under the ! and not the if.
            const Level level = levelAround(code, match, cur);
            const QString op = operatorIn(level.tokens);
            if (!op.isEmpty()) {
                why = QStringLiteral("an operand of `%1`").arg(op);
            } else if (level.opener != std::string::npos && code[level.opener] == '(') {
                const QString condition = conditionKeyword(code, level.opener);
                if (!condition.isEmpty()) why = QStringLiteral("in the condition of `%1`").arg(condition);
            }
            // A brace ends the climb, so a wait in a lambda's body is not blamed on an operator or
            // condition outside it.
            if (level.opener == std::string::npos || code[level.opener] == '{') break;
            cur = level.opener;
        }
        if (why.isEmpty()) continue;
        const auto line = std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        found << QStringLiteral("%1:%2: co_await %3").arg(path).arg(line).arg(why);
    }
    return found;
}

}  // namespace quillora::test
