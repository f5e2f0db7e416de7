/*
 * Chooses between a style's stored text and the catalogue's wording. Name and description are
 * judged apart, each by its own field, so a renamed built-in style can still show the translated
 * description. An empty key, or one the catalogue lacks, leads back to the row's text.
 */
#include "core/notes/models/writing_style_texts.h"

#include <QRegularExpression>

#include "core/database/built_in_writing_styles.h"
#include "l10n/l10n.h"

namespace quillora {

namespace {

// Null for a user's style and for a built-in row whose id is not in the shipped list, so callers
// test the result before use.
const BuiltInWritingStyle* shipped(const WritingStyle& style) {
    if (!style.isBuiltIn) return nullptr;
    for (const BuiltInWritingStyle& builtIn : BuiltInWritingStyles::all())
        if (builtIn.id == style.id) return &builtIn;
    return nullptr;
}

}  // namespace

QString WritingStyleTexts::keyOf(const QString& builtInId) {
    static const QString prefix = QStringLiteral("builtin-");
    if (!builtInId.startsWith(prefix)) return QString();
    QString key = QStringLiteral("builtInStyle");
    // Empty parts are skipped, so a doubled hyphen does no harm: "builtin-a--b" gives
    // "builtInStyleAB".
    for (const QString& part : builtInId.mid(prefix.size()).split(QLatin1Char('-'), Qt::SkipEmptyParts))
        key += part.left(1).toUpper() + part.mid(1);
    return key;
}

QString WritingStyleTexts::nameKey(const WritingStyle& style) {
    const BuiltInWritingStyle* builtIn = shipped(style);
    return builtIn && builtIn->name == style.name ? keyOf(style.id) : QString();
}

QString WritingStyleTexts::descriptionKey(const WritingStyle& style) {
    const BuiltInWritingStyle* builtIn = shipped(style);
    return builtIn && builtIn->stylePrompt == style.stylePrompt ? keyOf(style.id) + QStringLiteral("Desc") : QString();
}

QString WritingStyleTexts::name(const WritingStyle& style, const L10n& l10n) {
    const QString key = nameKey(style);
    return key.isEmpty() || !l10n.contains(key) ? style.name : l10n.text(key);
}

QString WritingStyleTexts::description(const WritingStyle& style, const L10n& l10n) {
    const QString key = descriptionKey(style);
    return key.isEmpty() || !l10n.contains(key) ? promptOnOneLine(style.stylePrompt) : l10n.text(key);
}

QString WritingStyleTexts::promptOnOneLine(const QString& prompt) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Trimming comes last and removes the space that a leading or trailing line break has become.
    return QString(prompt).replace(space, QStringLiteral(" ")).trimmed();
}

}  // namespace quillora
