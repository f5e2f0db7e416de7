#pragma once

#include "l10n/l10n_table.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <memory>

namespace quillora {

// The message catalogue: one JSON file per language (app_<code>.json, compiled into the
// resources under qrc:/l10n/), English being the template that names every member.
// Each file holds "@@locale", "@@complete" and groups of members; a member is a text, an
// object of plural forms, or (English only) {"sameAs": member}. "@member" objects in the
// English file carry the member's parameters and translation rules.
class L10nCatalogue {
public:
    struct LanguageFile {
        QString code;
        bool complete = false;
        QHash<QString, L10nMessage> own;  // the language's own wordings
        QHash<QString, QString> groupOf;  // member -> group it stands in
    };

    // The 14 interface languages, in lookup order.
    static const QStringList& supportedLanguages();
    // The catalogue compiled into the library, read once.
    static const L10nCatalogue& builtIn();
    // A catalogue from file contents by language code; "en" is the template.
    static L10nCatalogue fromDocuments(const QMap<QString, QByteArray>& documents);

    // What could not be read; the parts concerned fall back to English.
    const QStringList& errors() const { return errors_; }
    const LanguageFile* file(const QString& code) const;
    const L10nMemberSpecs& memberDefs() const { return *specs_; }
    QStringList memberKeys() const;
    // The finished table of a supported language (English texts where it has none).
    std::shared_ptr<const L10nTable> table(const QString& code) const;

private:
    void readDocument(const QString& code, const QByteArray& document);
    void readEnglishMeta(const QString& group, const QString& key, const QJsonValue& meta);
    void buildTables();

    QStringList errors_;
    QHash<QString, LanguageFile> files_;
    std::shared_ptr<L10nMemberSpecs> specs_ = std::make_shared<L10nMemberSpecs>();
    QHash<QString, std::shared_ptr<const L10nTable>> tables_;
};

}  // namespace quillora
