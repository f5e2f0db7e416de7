/*
 * Checks and converts single JSON values on their way into and out of an archive. Reading starts
 * with `parse`, which turns a member's bytes into an object or array; the require methods then
 * take typed fields from it and throw on a mismatch. The optional methods put a null check in
 * front of the same require methods, so both share one set of type rules.
 */
#include "core/services/export/archive_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include "core/services/export/archive_date_time.h"
#include "core/services/export/project_archive_exception.h"
#include "core/services/llm/ordered_json.h"
#include "core/services/security/strict_utf8.h"

namespace quillora {

namespace {

// The key goes into the message for the log and into the arguments, from which the user's text is
// built.
[[noreturn]] void wrongType(const QString& key, const char* expected) {
    throw ProjectArchiveException(ProjectArchiveException::Cause::wrongField,
                                  QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)), {key});
}

// The JSON type alone cannot tell 3 from 3.5, as both are doubles to QJsonValue; the variant's
// type does.
bool isInteger(const QJsonValue& v) {
    // "3" parses as an integer, "3.0" as a double: only the first is accepted.
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

}  // namespace

QJsonValue ArchiveJson::parse(const QByteArray& bytes, const QString& member, QJsonValue::Type expected) {
    // Checked before the JSON parser runs, so bad bytes are reported as an encoding fault and not
    // as a syntax fault.
    const auto text = StrictUtf8::decode(bytes);
    if (!text)
        throw ProjectArchiveException(ProjectArchiveException::Cause::notUtf8,
                                      QStringLiteral("%1 is not valid UTF-8").arg(member), {member});
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ProjectArchiveException(ProjectArchiveException::Cause::notJson,
                                      QStringLiteral("%1 is not valid JSON: %2").arg(member, error.errorString()), {member});
    if (expected == QJsonValue::Object && doc.isObject()) return doc.object();
    if (expected == QJsonValue::Array && doc.isArray()) return doc.array();
    // Also reached when `expected` is neither Object nor Array, so callers must pass one of these
    // two.
    throw ProjectArchiveException(
        ProjectArchiveException::Cause::wrongShape,
        QStringLiteral("%1 must hold a JSON %2").arg(member, expected == QJsonValue::Array ? "array" : "object"), {member});
}

QString ArchiveJson::requireString(const QJsonObject& o, const QString& key) {
    // An absent key gives an undefined value, which fails the type check just as a wrong type
    // does; an empty string passes.
    const QJsonValue v = o.value(key);
    if (!v.isString()) wrongType(key, "a string");
    return v.toString();
}

qint64 ArchiveJson::requireInteger(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!isInteger(v)) wrongType(key, "an integer");
    return v.toInteger();
}

bool ArchiveJson::requireBool(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isBool()) wrongType(key, "a boolean");
    return v.toBool();
}

QDateTime ArchiveJson::requireDateTime(const QJsonObject& o, const QString& key) {
    // Fails in two steps under the same key: 5 is not a string, while "soon" is a string but no
    // date-time.
    const auto time = ArchiveDateTime::parse(requireString(o, key));
    if (!time) wrongType(key, "a date-time text");
    return *time;
}

namespace {

// Null and absent answer nothing; any other value is read by `require`.
template <class T>
std::optional<T> unlessNull(const QJsonObject& o, const QString& key, T (*require)(const QJsonObject&, const QString&)) {
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    // A present value of the wrong type still throws: "5" for an integer is an error, not nothing.
    return require(o, key);
}

}  // namespace

std::optional<QString> ArchiveJson::optionalString(const QJsonObject& o, const QString& key) {
    return unlessNull(o, key, &ArchiveJson::requireString);
}

std::optional<qint64> ArchiveJson::optionalInteger(const QJsonObject& o, const QString& key) {
    return unlessNull(o, key, &ArchiveJson::requireInteger);
}

std::optional<bool> ArchiveJson::optionalBool(const QJsonObject& o, const QString& key) {
    return unlessNull(o, key, &ArchiveJson::requireBool);
}

std::optional<QDateTime> ArchiveJson::optionalDateTime(const QJsonObject& o, const QString& key) {
    return unlessNull(o, key, &ArchiveJson::requireDateTime);
}

// No text becomes a bare null, which `optionalString` reads back as nothing, so it stays distinct
// from an empty text.
QByteArray ArchiveJson::string(const std::optional<QString>& text) {
    return text ? OrderedJson::string(*text) : QByteArrayLiteral("null");
}

QByteArray ArchiveJson::dateTime(const std::optional<QDateTime>& time) {
    return time ? OrderedJson::string(ArchiveDateTime::format(*time)) : QByteArrayLiteral("null");
}

}  // namespace quillora
