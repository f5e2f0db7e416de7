/*
 * Judges a key by its form alone, without asking the service.
 */
#include "features/onboarding/services/groq_key_pattern.h"

#include <QRegularExpression>

namespace quillora {

bool GroqKeyPattern::matches(const QString& text) {
    // Compiled once; anchored at both ends, so 39 characters after the prefix fail and 40 match.
    static const QRegularExpression pattern(QStringLiteral("\\A%1[A-Za-z0-9]{%2,}\\z")
                                                .arg(QRegularExpression::escape(prefix))
                                                .arg(minimumBodyLength));
    return pattern.match(text.trimmed()).hasMatch();
}

}  // namespace quillora
