/*
 * Writes compact JSON whose members keep the order of the list, whereas QJsonObject sorts its
 * keys. Values passed to object and array must already be serialized, so nested structures are
 * built from the inside out.
 */
#include "core/services/llm/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillora {

QByteArray OrderedJson::object(const Members& members) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        // Only the key is escaped here; the value is copied byte for byte.
        out += string(members[i].first) + ':' + members[i].second;
    }
    return out + '}';
}

QByteArray OrderedJson::array(const QList<QByteArray>& values) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += values[i];
    }
    return out + ']';
}

QByteArray OrderedJson::string(const QString& text) {
    // QJsonDocument escapes only inside a container: write a one-element array and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Removes the array's two brackets: ["hi"] becomes "hi" with its quotes kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray OrderedJson::number(qint64 value) { return QByteArray::number(value); }

}  // namespace quillora
