#pragma once

#include "l10n/l10n_table.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quillora {

// The message catalogue: one JSON file per language (app_<code>.json, compiled into the
// resources under qrc:/l10n/), English being the template that names every member.
// Each file holds "@@locale", "@@complete" and groups of members; a member is a text, an
// object of plural forms, or (English only) {"sameAs": member}. "@member" objects in the
// English file carry the member's parameters and translation rules.
// English is read at once; another language's file and any finished table only when
// first asked for, since a session shows one language and all fourteen read and built
// cost several MB.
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
    // The catalogue compiled into the library.
    static const L10nCatalogue& builtIn();
    // A catalogue from file contents by language code; "en" is the template.
    static L10nCatalogue fromDocuments(const QMap<QString, QByteArray>& documents);

    // What could not be read, in every file (all are read for it); the parts concerned
    // fall back to English.
    const QStringList& errors() const;
    const LanguageFile* file(const QString& code) const;
    const L10nMemberSpecs& memberDefs() const { return *specs_; }
    QStringList memberKeys() const;
    // The finished table of a supported language (English texts where it has none).
    std::shared_ptr<const L10nTable> table(const QString& code) const;

private:
    // The contents of a language's file; empty when there is none.
    using Reader = std::function<QByteArray(const QString& code)>;
    L10nCatalogue(QStringList codes, Reader reader, bool logReadErrors);

    // These expect the lock to be held.
    const LanguageFile* fileLocked(const QString& code) const;
    void readDocument(const QString& code, const QByteArray& document) const;
    void readEnglishMeta(const QString& group, const QString& key, const QJsonValue& meta) const;
    void dropMetaWithoutMember() const;
    std::shared_ptr<const L10nTable> buildTable(const QString& code) const;

    QStringList codes_;  // the languages that have a file, English first
    Reader reader_;
    bool logReadErrors_;
    std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    mutable QSet<QString> read_;  // files read so far, well or not
    mutable QStringList errors_;
    // std::map: what `file` answers must stay where it is while other files are added.
    mutable std::map<QString, LanguageFile> files_;
    std::shared_ptr<L10nMemberSpecs> specs_ = std::make_shared<L10nMemberSpecs>();
    mutable QHash<QString, std::shared_ptr<const L10nTable>> tables_;
};

}  // namespace quillora
