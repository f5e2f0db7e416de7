/*
 * Reads one JSON file per language and builds from them the message tables that L10n instances
 * share. The English file is read at construction because it defines the members, their parameters
 * and their aliases; other files are read when first needed. Each file is tried once and its
 * problems are collected in errors_, while the usable members are kept. table() then merges a
 * language's own texts with English ones and caches the result. One mutex guards the lazily filled
 * state, and the helpers that rely on it expect their caller to hold it.
 */
#include "l10n/l10n_catalogue.h"

#include "l10n/plural_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {
namespace {

const QString kEnglish = QStringLiteral("en");

QString fileName(const QString& code) { return QStringLiteral("app_%1.json").arg(code); }

// A value that is not an array gives an empty list.
QStringList toStringList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) list << item.toString();
    return list;
}

}  // namespace

const QStringList& L10nCatalogue::supportedLanguages() {
    static const QStringList codes = {"cs", "de", "en", "es", "fr", "hu", "it",
                                      "ja", "pl", "pt", "ru", "sk", "uk", "zh"};
    return codes;
}

const L10nCatalogue& L10nCatalogue::builtIn() {
    // Its files are read long after start-up; what is wrong in one goes to the log then.
    static const L10nCatalogue catalogue = [] {
        const auto path = [](const QString& code) { return QStringLiteral(":/l10n/") + fileName(code); };
        // Only files that exist are listed, so a language without one is no error; its table falls
        // back to English.
        QStringList present;
        for (const QString& code : supportedLanguages())
            if (QFile::exists(path(code))) present << code;
        // The reader is kept and called after this lambda has returned, which is why it captures
        // the path helper by value.
        return L10nCatalogue(
            present,
            [path](const QString& code) {
                QFile file(path(code));
                // A file that cannot be opened yields an empty document, which readDocument
                // reports as not being a JSON object.
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            },
            true);
    }();
    return catalogue;
}

// The reader holds its own copy of the map, so the caller's may go. Errors are not logged here,
// only gathered for errors().
L10nCatalogue L10nCatalogue::fromDocuments(const QMap<QString, QByteArray>& documents) {
    return L10nCatalogue(documents.keys(), [documents](const QString& code) { return documents.value(code); }, false);
}

L10nCatalogue::L10nCatalogue(QStringList codes, Reader reader, bool logReadErrors)
    : codes_(std::move(codes)), reader_(std::move(reader)), logReadErrors_(logReadErrors) {
    // English first: the other files are read against its members.
    std::lock_guard lock(*mutex_);
    // Null has two causes: the file is absent, reported here, or it was listed but unusable, which
    // readDocument has already reported.
    if (fileLocked(kEnglish)) dropMetaWithoutMember();
    else if (!codes_.contains(kEnglish)) errors_ << fileName(kEnglish) + QStringLiteral(": missing");
}

const QStringList& L10nCatalogue::errors() const {
    std::lock_guard lock(*mutex_);
    // Reads every listed file not yet read, so that the answer covers them all and not just the
    // languages used so far.
    for (const QString& code : codes_) fileLocked(code);
    return errors_;
}

const L10nCatalogue::LanguageFile* L10nCatalogue::file(const QString& code) const {
    std::lock_guard lock(*mutex_);
    return fileLocked(code);
}

// The caller must hold the mutex. Answers null for a code that is not listed and for a file that
// was rejected as a whole.
const L10nCatalogue::LanguageFile* L10nCatalogue::fileLocked(const QString& code) const {
    if (!read_.contains(code) && codes_.contains(code)) {
        // Marked before reading, so a broken file is neither read nor reported a second time.
        read_.insert(code);
        // Remembers where this file's errors begin, so that those of earlier files are not logged
        // again.
        const qsizetype before = errors_.size();
        readDocument(code, reader_(code));
        if (logReadErrors_)
            for (qsizetype i = before; i < errors_.size(); ++i) qWarning("[L10N] %s", qPrintable(errors_[i]));
    }
    auto found = files_.find(code);
    return found != files_.end() ? &found->second : nullptr;
}

// Works at two levels: a document that is no JSON object or names another locale is rejected whole
// and gets no entry in files_, while a faulty group or member is reported and skipped and the rest
// still counts.
void L10nCatalogue::readDocument(const QString& code, const QByteArray& document) const {
    const QString name = fileName(code);
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        errors_ << QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                       .arg(name, parseError.errorString())
                       .arg(parseError.offset);
        return;
    }
    const QJsonObject root = json.object();
    // A missing "@@locale" reads as an empty string and is rejected too.
    if (root.value(QStringLiteral("@@locale")).toString() != code) {
        errors_ << QStringLiteral("%1: \"@@locale\" is not \"%2\"").arg(name, code);
        return;
    }
    LanguageFile file;
    file.code = code;
    file.complete = root.value(QStringLiteral("@@complete")).toBool(false);

    for (auto group = root.constBegin(); group != root.constEnd(); ++group) {
        // Keys with "@@" at the top level are the file's own properties, not groups.
        if (group.key().startsWith(QLatin1String("@@"))) continue;
        if (!group.value().isObject()) {
            errors_ << QStringLiteral("%1: group \"%2\" is not an object").arg(name, group.key());
            continue;
        }
        const QJsonObject members = group.value().toObject();
        for (auto member = members.constBegin(); member != members.constEnd(); ++member) {
            const QString key = member.key();
            const QString where = QStringLiteral("%1: %2").arg(name, key);
            if (key.startsWith(QLatin1Char('@'))) {
                // Descriptions in a translation are for its translators only.
                if (code == kEnglish) readEnglishMeta(group.key(), key.mid(1), member.value());
                continue;
            }
            // Groups order the file only; keys share one namespace. The first occurrence stays and
            // the later one is reported.
            if (file.groupOf.contains(key)) {
                errors_ << where + QStringLiteral(": stands in two groups");
                continue;
            }
            L10nMessage message;
            const QJsonValue value = member.value();
            if (value.isString()) {
                message.text = value.toString();
            } else if (value.isObject() && value.toObject().contains(QStringLiteral("sameAs"))) {
                // Sharing is part of a member's definition, and definitions come from English
                // alone. Differences between languages are given there under "sameAsIn".
                if (code != kEnglish) {
                    errors_ << where + QStringLiteral(": only the English file names shared members");
                    continue;
                }
                const QJsonObject alias = value.toObject();
                L10nMemberSpec& memberDef = (*specs_)[key];
                memberDef.key = key;
                memberDef.group = group.key();
                memberDef.sameAs = alias.value(QStringLiteral("sameAs")).toString();
                const QJsonObject per = alias.value(QStringLiteral("sameAsIn")).toObject();
                for (auto it = per.constBegin(); it != per.constEnd(); ++it)
                    memberDef.sameAsIn.insert(it.key(), it.value().toString());
                // Entered in groupOf but not in own: the alias counts as a member, so its metadata
                // is kept, yet it has no text until buildTable copies one.
                file.groupOf.insert(key, group.key());
                continue;
            } else if (value.isObject()) {
                const QJsonObject forms = value.toObject();
                bool valid = true;
                for (auto form = forms.constBegin(); form != forms.constEnd(); ++form) {
                    // One bad form discards the whole member, not just that form. A translation
                    // then falls back to the English wording.
                    if (!PluralRules::isCategoryName(form.key()) || !form.value().isString()) {
                        errors_ << where + QStringLiteral(": \"%1\" is not a plural form").arg(form.key());
                        valid = false;
                        break;
                    }
                    message.forms.insert(form.key(), form.value().toString());
                }
                // Checked only while the forms are valid, so that a member gets one error and not
                // two.
                if (valid && !message.forms.contains(QStringLiteral("other"))) {
                    errors_ << where + QStringLiteral(": plural forms without \"other\"");
                    valid = false;
                }
                if (!valid) continue;
                // Gives callers that pass no count a wording as well.
                message.text = message.forms.value(QStringLiteral("other"));
            } else {
                errors_ << where + QStringLiteral(": neither a text nor plural forms");
                continue;
            }
            file.own.insert(key, message);
            file.groupOf.insert(key, group.key());
            // A translation cannot add members: an extra key stays in its own texts, but
            // buildTable walks the English definitions and never picks it up.
            if (code == kEnglish) {
                L10nMemberSpec& memberDef = (*specs_)[key];
                memberDef.key = key;
                memberDef.group = group.key();
            }
        }
    }
    files_.insert_or_assign(code, std::move(file));
}

// Fills the definition of a member from its "@key" entry. QJsonObject iterates in key order, so
// this usually runs before the member itself is seen; whichever comes first creates the entry and
// the other completes it.
void L10nCatalogue::readEnglishMeta(const QString& group, const QString& key, const QJsonValue& value) const {
    const QJsonObject meta = value.toObject();
    L10nMemberSpec& memberDef = (*specs_)[key];
    memberDef.key = key;
    // Provisional: the member's own entry overwrites the group when it is read later.
    if (memberDef.group.isEmpty()) memberDef.group = group;
    for (const QJsonValue& param : meta.value(QStringLiteral("params")).toArray()) {
        const QJsonObject p = param.toObject();
        L10nMemberSpec::Param parsed;
        parsed.name = p.value(QStringLiteral("name")).toString();
        parsed.type = p.value(QStringLiteral("type")).toString() == QLatin1String("int")
                          ? L10nMemberSpec::ParamType::count
                          : L10nMemberSpec::ParamType::text;
        // The order in the file is the order in which L10n::format expects its arguments.
        memberDef.params << parsed;
    }
    memberDef.pluralParam = meta.value(QStringLiteral("plural")).toString();
    memberDef.pluralInAll = meta.value(QStringLiteral("pluralInAll")).toBool(false);
    memberDef.mayOmit = toStringList(meta.value(QStringLiteral("mayOmit")));
    // Assigned only when the key is present; otherwise the definition keeps its default.
    if (meta.contains(QStringLiteral("translatedIn")))
        memberDef.translatedIn = toStringList(meta.value(QStringLiteral("translatedIn")));
}

void L10nCatalogue::dropMetaWithoutMember() const {
    // Metadata of a member that has no English text names nothing the tables can use.
    const LanguageFile* english = fileLocked(kEnglish);
    for (auto it = specs_->begin(); it != specs_->end();) {
        // Aliases pass this test as well, since groupOf lists them. A member skipped for an error
        // does not, so its metadata goes too.
        if (!english || !english->groupOf.contains(it.key())) {
            errors_ << QStringLiteral("%1: @%2 describes no member").arg(fileName(kEnglish), it.key());
            // erase() already returns the next entry; advancing again would skip one.
            it = specs_->erase(it);
        } else {
            ++it;
        }
    }
}

// Merges in two passes: first the members with texts of their own, then the aliases, whose targets
// must already be in place. The caller holds the mutex. With no usable file for the code, the
// table consists of English texts under that code.
std::shared_ptr<const L10nTable> L10nCatalogue::buildTable(const QString& code) const {
    const LanguageFile* english = fileLocked(kEnglish);
    const LanguageFile* own = fileLocked(code);
    QHash<QString, L10nMessage> messages;
    for (const L10nMemberSpec& memberDef : std::as_const(*specs_)) {
        if (memberDef.isAlias()) continue;
        // The language's text is taken only if the definition allows one there and the file has
        // it; otherwise the English text fills in.
        if (own && memberDef.hasOwnTextIn(code) && own->own.contains(memberDef.key))
            messages.insert(memberDef.key, own->own.value(memberDef.key));
        else if (english && english->own.contains(memberDef.key))
            messages.insert(memberDef.key, english->own.value(memberDef.key));
    }
    for (const L10nMemberSpec& memberDef : std::as_const(*specs_)) {
        if (!memberDef.isAlias()) continue;
        // The target may differ by language, so it is resolved for this code.
        auto target = messages.constFind(memberDef.aliasTarget(code));
        // An alias without a target is left out, and L10n then answers its key.
        if (target == messages.constEnd()) continue;
        // A copy first: inserting may grow the table and move the target's storage.
        const L10nMessage shared = target.value();
        messages.insert(memberDef.key, shared);
    }
    // All tables share one set of definitions; it no longer changes once the constructor has read
    // the English file.
    return std::make_shared<const L10nTable>(code, std::move(messages), specs_);
}

// Sorted so that the result does not depend on the container's order.
QStringList L10nCatalogue::memberKeys() const {
    QStringList keys = specs_->keys();
    keys.sort();
    return keys;
}

std::shared_ptr<const L10nTable> L10nCatalogue::table(const QString& code) const {
    // Tests the fixed language list, not the files at hand: a supported language without a file
    // still gets a table, an unsupported code gets null.
    if (!supportedLanguages().contains(code)) return nullptr;
    std::lock_guard lock(*mutex_);
    auto found = tables_.constFind(code);
    // Built at the first request and kept, so later calls for the same code share one table.
    if (found == tables_.constEnd()) found = tables_.insert(code, buildTable(code));
    return found.value();
}

}  // namespace quillora
