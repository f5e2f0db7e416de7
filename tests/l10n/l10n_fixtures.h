#pragma once

#include "l10n/l10n_catalogue.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quillora::test {

// A small English template: a plain text, a counted message, a message with a text
// parameter, a name kept the same in every language and a member sharing another's text.
inline QByteArray fixtureEnglish() {
    return R"({
      "@@locale": "en", "@@complete": true,
      "main": {
        "hello": "Hello",
        "deleteNotes": {"one": "Delete {count} note?", "other": "Delete {count} notes?"},
        "@deleteNotes": {"params": [{"name": "count", "type": "int"}], "plural": "count", "pluralInAll": true},
        "greet": "Hi {name}, {count} new",
        "@greet": {"params": [{"name": "name", "type": "String"}, {"name": "count", "type": "int"}]},
        "tip": "Tip",
        "@tip": {"translatedIn": []}
      },
      "shared": {
        "hi": {"sameAs": "hello", "sameAsIn": {"ja": "tip"}}
      }
    })";
}

inline L10nCatalogue fixtureCatalogue(const QMap<QString, QByteArray>& translations) {
    QMap<QString, QByteArray> documents = translations;
    documents.insert(QStringLiteral("en"), fixtureEnglish());
    return L10nCatalogue::fromDocuments(documents);
}

}  // namespace quillora::test
