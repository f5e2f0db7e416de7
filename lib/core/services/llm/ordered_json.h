#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quillora {

// Writes compact JSON whose object members keep the order they are given in:
// providers' request bodies are specified member by member.
class OrderedJson {
public:
    using Members = QList<QPair<QString, QByteArray>>;  // name and already-written value

    static QByteArray object(const Members& members);
    static QByteArray array(const QList<QByteArray>& values);
    static QByteArray string(const QString& text);
    static QByteArray number(qint64 value);
};

}  // namespace quillora
