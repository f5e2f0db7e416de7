/*
 * Turns an event into the JSON object that is posted as the request body. toJson writes the
 * identifying fields unconditionally and the rest only when present, using the helpers here for
 * stack traces, times and level names.
 */
#include "core/services/diagnostics/crash_report_event.h"

#include <QJsonArray>

namespace quillora {

namespace {

// Makes each non-empty line one frame, with the whole line as its "function". The text "a\nb\nc"
// becomes the frames c, b, a.
QJsonObject frames(const QString& stackTrace) {
    QJsonArray list;
    const QStringList lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Reports list frames outermost first.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) list.append(QJsonObject{{"function", *it}});
    return QJsonObject{{"frames", list}};
}

// Converting first makes the text end in "Z" whatever zone the time was in; an invalid time gives
// an empty text.
QString isoUtc(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

// Without a default case, the compiler can warn when a new level is not handled. The empty text
// after the switch is reached only by a value outside the enum.
QString crashReportLevelText(CrashReportLevel level) {
    switch (level) {
    case CrashReportLevel::debug: return QStringLiteral("debug");
    case CrashReportLevel::info: return QStringLiteral("info");
    case CrashReportLevel::warning: return QStringLiteral("warning");
    case CrashReportLevel::error: return QStringLiteral("error");
    case CrashReportLevel::fatal: return QStringLiteral("fatal");
    }
    return {};
}

QJsonObject CrashReportEvent::toJson() const {
    QJsonObject o{{"event_id", eventId},
                  {"timestamp", isoUtc(timestamp)},
                  {"platform", "native"},
                  {"level", crashReportLevelText(level)},
                  {"environment", environment}};
    if (!release.isEmpty()) o.insert("release", release);
    // Tests presence, not content: a list that is set but empty still writes "exception" with an
    // empty "values" array.
    if (exceptions) {
        QJsonArray values;
        for (const auto& e : *exceptions) {
            QJsonObject x{{"type", e.type}};
            // A value that is present but empty is still written; only an absent one leaves the
            // key out.
            if (e.value) x.insert("value", *e.value);
            if (!e.stackTrace.isEmpty()) x.insert("stacktrace", frames(e.stackTrace));
            values.append(x);
        }
        o.insert("exception", QJsonObject{{"values", values}});
    }
    if (message) o.insert("message", QJsonObject{{"formatted", message->formatted}});
    // This is the event's own stack, as captureMessage sets it; the traces of exceptions are
    // nested in their entries above.
    if (!stackTrace.isEmpty()) o.insert("stacktrace", frames(stackTrace));
    if (breadcrumbs) {
        QJsonArray values;
        for (const auto& b : *breadcrumbs) {
            QJsonObject x{{"category", b.category},
                          {"type", b.type},
                          {"level", crashReportLevelText(b.level)},
                          {"timestamp", isoUtc(b.timestamp)}};
            if (b.message) x.insert("message", *b.message);
            if (!b.data.isEmpty()) x.insert("data", QJsonObject::fromVariantMap(b.data));
            values.append(x);
        }
        o.insert("breadcrumbs", QJsonObject{{"values", values}});
    }
    if (!contexts.isEmpty()) {
        QJsonObject c;
        // Each context becomes a nested object under its name, such as "os" or "app".
        for (auto it = contexts.cbegin(); it != contexts.cend(); ++it)
            c.insert(it.key(), QJsonObject::fromVariantMap(it.value()));
        o.insert("contexts", c);
    }
    if (!tags.isEmpty()) {
        QJsonObject t;
        for (auto it = tags.cbegin(); it != tags.cend(); ++it) t.insert(it.key(), it.value());
        o.insert("tags", t);
    }
    if (!extra.isEmpty()) o.insert("extra", QJsonObject::fromVariantMap(extra));
    if (!fingerprint.isEmpty()) o.insert("fingerprint", QJsonArray::fromStringList(fingerprint));
    // All three keys are written once a user is set, so a user reduced to its id still has "email"
    // and "ip_address" as empty texts.
    if (user) o.insert("user", QJsonObject{{"id", user->id}, {"email", user->email}, {"ip_address", user->ipAddress}});
    return o;
}

}  // namespace quillora
