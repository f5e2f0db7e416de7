/*
 * Holds the outcome of a model operation and parses structured answers out of its text. The static
 * factories set the fields that belong to each kind of outcome, and errorText later picks the most
 * specific of them for display. The task and project parsers rely on extractJson, which first
 * narrows the content to a JSON object; extractTags tries that too, but can fall back to plain
 * comma-separated text.
 */
#include "core/services/llm/llm_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "core/utils/whole_number.h"
#include "l10n/l10n.h"

namespace quillora {

namespace {

// A tag candidate cleaned of list markers; empty when it is not a usable tag.
QString cleanTag(const QString& raw) {
    // Anchored at both ends, so markers inside a tag survive: "#state-of-the-art*" becomes
    // "state-of-the-art".
    static const QRegularExpression markers(QStringLiteral("^[#\\-\\*]+|[#\\-\\*]+$"));
    QString tag = raw;
    tag.remove(markers);
    tag = tag.trimmed();
    // A tag over 50 UTF-16 units is dropped, not shortened. One made only of markers, such as
    // "###", is empty by now and dropped too.
    return (tag.size() >= 1 && tag.size() <= 50) ? tag : QString();
}

// The inside of the first fenced block (three backquotes, an optional "json", the text up
// to the next three backquotes), trimmed; none without a closing fence. Found by two
// scans, so an answer cut off inside its block costs no more than its length.
std::optional<QString> fencedBlock(const QString& text) {
    static const QString fence = QStringLiteral("```");
    const qsizetype open = text.indexOf(fence);
    if (open < 0) return std::nullopt;
    qsizetype inside = open + fence.size();
    // Only a lower-case "json" label is skipped. Another label stays in the result, where
    // extractJson passes over it while looking for the first brace.
    if (QStringView(text).mid(inside).startsWith(u"json")) inside += 4;
    const qsizetype close = text.indexOf(fence, inside);
    if (close < 0) return std::nullopt;
    return text.mid(inside, close - inside).trimmed();
}

// The text form of a JSON value as the model's JSON would show it.
QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole values take this path so that they print as plain integers; the double overload
        // below keeps six significant digits and may switch to exponent form.
        if (const auto whole = WholeNumber::of(d)) return QString::number(*whole);
        return QString::number(d);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    // A missing key and an explicit null both mean none, while an empty string counts as present.
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return jsonText(v);
}

}  // namespace

LLMResponse LLMResponse::ok(QString content, std::optional<QString> modelName) {
    LLMResponse r;
    r.success_ = true;
    r.content_ = std::move(content);
    r.modelName_ = std::move(modelName);
    return r;
}

LLMResponse LLMResponse::failure(QString errorMessage, std::optional<QString> modelName) {
    LLMResponse r;
    r.errorMessage_ = std::move(errorMessage);
    r.modelName_ = std::move(modelName);
    return r;
}

LLMResponse LLMResponse::failure(const LLMException& cause, std::optional<QString> modelName) {
    LLMResponse r = failure(cause.userMessage(), std::move(modelName));
    r.cause_ = cause;
    return r;
}

LLMResponse LLMResponse::noModel(QString logMessage) {
    LLMResponse r = failure(std::move(logMessage));
    r.noModel_ = true;
    return r;
}

LLMResponse LLMResponse::partFailed(PartFailure failure, std::optional<QString> modelName) {
    const QString message = failure.work == PartFailure::Work::summary
                                ? QStringLiteral("Summary incomplete: chunk %1 of %2 failed (%3)")
                                : QStringLiteral("Part %1 of %2 could not be rewritten: %3");
    // The reason is filled in last, so a "%1" inside it is not taken for a placeholder. Part 2 of
    // 5 with reason "timeout" gives "Summary incomplete: chunk 2 of 5 failed (timeout)". The
    // message must be complete before the next line moves failure away.
    LLMResponse r = LLMResponse::failure(message.arg(failure.part).arg(failure.total).arg(failure.reason), std::move(modelName));
    r.partFailure_ = std::move(failure);
    return r;
}

// Goes from the most specific information to the least: failed part, request cause, missing model,
// stored message. A new kind of failure has to be tested before the final fallback to be worded in
// the user's language.
QString LLMResponse::errorText(const L10n& l10n) const {
    if (success_) return QString();
    if (partFailure_) {
        const PartFailure& f = *partFailure_;
        const QString reason = f.cause ? f.cause->userMessage(l10n) : f.reason;
        return f.work == PartFailure::Work::summary ? l10n.summaryPartFailed(f.part, f.total, reason)
                                                    : l10n.rewritePartFailed(f.part, f.total, reason);
    }
    if (cause_) return cause_->userMessage(l10n);
    if (noModel_) return l10n.configureLlmApiKey();
    return errorMessage_.value_or(QString());
}

std::optional<QJsonObject> LLMResponse::extractJson() const {
    if (!content_) return std::nullopt;
    QString text = content_->trimmed();
    // Without a complete fenced block the whole content is searched, so a bare object or one among
    // prose is still found.
    if (const auto fenced = fencedBlock(text)) text = *fenced;
    // Spans from the first opening to the last closing brace, which keeps nested objects whole: in
    // 'Sure: {"a":{"b":1}} done' only the prose is cut off. A stray brace in the prose widens the
    // span, and the parse then fails and gives none.
    const qsizetype start = text.indexOf(QLatin1Char('{'));
    const qsizetype end = text.lastIndexOf(QLatin1Char('}'));
    // Covers a missing brace of either kind, as well as a closing brace that comes before the
    // opening one.
    if (start < 0 || start >= end) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(start, end - start + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

QStringList LLMResponse::extractTags() const {
    QStringList tags;
    const auto json = extractJson();
    // Once "tags" is an array its result is final, even when empty; the comma split is only for
    // content without such an array.
    if (json && json->value(QStringLiteral("tags")).isArray()) {
        for (const QJsonValue& v : json->value(QStringLiteral("tags")).toArray()) {
            const QString raw = jsonText(v).trimmed();
            // jsonText writes nested objects and arrays with their brackets and null as an empty
            // string, so this test drops all three. Numbers and booleans stay as tags.
            if (raw.isEmpty() || raw.contains(QLatin1Char('{')) || raw.contains(QLatin1Char('['))) continue;
            const QString tag = cleanTag(raw);
            if (!tag.isEmpty()) tags.append(tag);
        }
        return tags;
    }
    if (!content_) return tags;
    for (const QString& piece : content_->split(QLatin1Char(','))) {
        const QString raw = piece.trimmed();
        // Skips pieces that start like JSON, such as the head of an object that did not parse.
        // Order and duplicates are kept.
        if (raw.isEmpty() || raw.startsWith(QLatin1Char('{')) || raw.startsWith(QLatin1Char('['))) continue;
        const QString tag = cleanTag(raw);
        if (!tag.isEmpty()) tags.append(tag);
    }
    return tags;
}

std::optional<ExtractedTask> LLMResponse::extractTask() const {
    const auto json = extractJson();
    if (!json) return std::nullopt;
    const QJsonValue hasTask = json->value(QStringLiteral("hasTask"));
    if (!hasTask.isBool()) return std::nullopt;
    // An explicit "no task" gives a default ExtractedTask, distinct from none, which stands for an
    // answer that could not be read.
    if (!hasTask.toBool()) return ExtractedTask{};
    const QJsonValue task = json->value(QStringLiteral("task"));
    if (!task.isString() || task.toString().trimmed().isEmpty()) return std::nullopt;
    // The due date is passed on as the model wrote it, without being parsed as a date.
    return ExtractedTask{true, task.toString().trimmed(), optionalText(*json, QStringLiteral("dueDate")),
                         optionalText(*json, QStringLiteral("notes"))};
}

std::optional<ProjectSuggestion> LLMResponse::extractProjectSuggestion() const {
    const auto json = extractJson();
    if (!json) return std::nullopt;
    const QJsonValue confidence = json->value(QStringLiteral("confidence"));
    if (!confidence.isDouble()) return std::nullopt;
    // A confidence outside the range is pulled in, so 1.7 becomes 1.0. A missing projectId does
    // not void the suggestion; it is returned with none in that place.
    return ProjectSuggestion{optionalText(*json, QStringLiteral("projectId")),
                             std::clamp(confidence.toDouble(), 0.0, 1.0)};
}

}  // namespace quillora
