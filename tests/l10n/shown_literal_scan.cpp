#include "shown_literal_scan.h"

#include <QRegularExpression>
#include <QSet>

#include "fixed_language_scan.h"

namespace quillora::test {
namespace {

const QSet<QString>& shownProperties() {
    static const QSet<QString> names = {
        QStringLiteral("text"),        QStringLiteral("placeholderText"),        QStringLiteral("title"),
        QStringLiteral("subtitle"),    QStringLiteral("label"),                  QStringLiteral("caption"),
        QStringLiteral("toolTip"),     QStringLiteral("ToolTip.text"),           QStringLiteral("Accessible.name"),
        QStringLiteral("message"),     QStringLiteral("Accessible.description"), QStringLiteral("confirmText"),
        QStringLiteral("cancelText"),  QStringLiteral("description"),            QStringLiteral("hint"),
        QStringLiteral("heading"),     QStringLiteral("emptyText"),              QStringLiteral("actionText"),
    };
    return names;
}

// Names and samples that read the same in every language: the product, the providers and
// their models, a model id and an address given as the form they take, file suffixes and a
// unit.
const QSet<QString>& sameEverywhere() {
    static const QSet<QString> texts = {
        QStringLiteral("Quillora"),
        QStringLiteral("Groq"),
        QStringLiteral("ElevenLabs"),
        QStringLiteral("OpenAI"),
        QStringLiteral("ElevenLabs Conversational AI"),
        QStringLiteral("LLM + STT + TTS"),
        QStringLiteral("Parakeet TDT 0.6B v3"),
        QStringLiteral("eleven_flash_v2_5"),
        QStringLiteral("agent_..."),
        QStringLiteral("https://example.com/quillora_backup.db"),
        QStringLiteral(".txt"),
        QStringLiteral(".md"),
        QStringLiteral("— dB"),
    };
    return texts;
}

// The scanner keeps the letters of an escaped character (an escaped bullet reads "u2022"):
// a symbol written as an escape has no word in it.
bool hasWord(QString text) {
    static const QRegularExpression escape(QStringLiteral("u[0-9A-Fa-f]{4}"));
    text.remove(escape);
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

}  // namespace

QString ShownLiteralScan::shownProperty(const QString& statement) {
    const QString code = statement.trimmed();
    // A key for the catalogue, or a value the binding compares with or passes on.
    static const QRegularExpression notShown(QStringLiteral("(\\btr\\(|\\bt\\[|[=!]==?|\\(|,|\\[)$"));
    if (notShown.match(code).hasMatch()) return QString();
    // A binding starts its line (or follows "{", where the statement starts); an entry of
    // a model's object follows a comma. A name before the colon of "?:" is neither.
    static const QRegularExpression property(
        QStringLiteral("(?:^|[\\n,])\\s*([A-Za-z_]\\w*(?:\\.[A-Za-z_]\\w*)?)\\s*:(?!:)"));
    QString last;
    for (auto it = property.globalMatch(code); it.hasNext();) last = it.next().captured(1);
    return shownProperties().contains(last) ? last : QString();
}

QStringList ShownLiteralScan::findings(const QString& path, const QString& source) {
    QStringList lines;
    for (const FixedLanguageScan::Literal& literal : FixedLanguageScan::literals(source, QStringLiteral("qml"))) {
        if (!hasWord(literal.text) || sameEverywhere().contains(literal.text)) continue;
        if (shownProperty(literal.statement).isEmpty()) continue;
        lines << QStringLiteral("%1:%2: \"%3\"").arg(path).arg(literal.line).arg(literal.text.left(80));
    }
    return lines;
}

}  // namespace quillora::test
