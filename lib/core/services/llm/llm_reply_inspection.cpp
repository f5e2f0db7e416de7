/*
 * Draws conclusions from the wording of a provider's error reply, by searching a lower-cased copy
 * of the body. Both functions first require a key word ("model" or "token") and depend on nothing
 * but their arguments.
 */
#include "core/services/llm/llm_reply_inspection.h"

#include <QRegularExpression>

namespace quillora {

bool looksLikeModelRejection(int statusCode, const QString& body) {
    if (statusCode != 400 && statusCode != 403 && statusCode != 404) return false;
    const QString lower = body.toLower();
    if (!lower.contains(QLatin1String("model"))) return false;
    // Entries must be in lower case, since they are searched in the lowered body.
    static const char* const phrases[] = {
        "model_not_found",        "model_decommissioned", "decommissioned",
        "does not exist",         "is not found",         "not found for api version",
        "no longer supported",    "not supported for generatecontent",
        "do not have access to model", "does not have access to model",
    };
    for (const char* phrase : phrases) {
        if (lower.contains(QLatin1String(phrase))) return true;
    }
    // A bare "not found" is too vague for 400 or 403, so it counts only with a 404 that also
    // mentions a model.
    return statusCode == 404 && lower.contains(QLatin1String("not found"));
}

std::optional<int> parseMaxOutputTokensLimit(const QString& body) {
    const QString lower = body.toLower();
    if (!lower.contains(QLatin1String("token"))) return std::nullopt;
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("less than or equal to\\s*`?(\\d+)")),
        // The blanks around the optional word belong to one run each way: two runs side by
        // side could split the blanks in as many ways as there are, tried one by one.
        QRegularExpression(QStringLiteral("at most\\s*`?(\\d+)\\s*(?:(?:completion|output)\\s*)?tokens")),
        QRegularExpression(QStringLiteral("max_tokens:\\s*\\d+\\s*>\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("max(?:imum)?[ _]?(?:output[ _]?)?tokens?[^\\d]{0,60}?(?:is|of|to)\\s*`?(\\d+)")),
    };
    // The first pattern that yields a usable number wins, so the order matters. "max_tokens: 64000
    // > 8192" fails the first two and gives 8192 by the third. Zero, or digits too large for an
    // int, moves on to the next pattern.
    for (const QRegularExpression& pattern : patterns) {
        const auto match = pattern.match(lower);
        if (!match.hasMatch()) continue;
        bool ok = false;
        const int value = match.captured(1).toInt(&ok);
        if (ok && value > 0) return value;
    }
    return std::nullopt;
}

}  // namespace quillora
