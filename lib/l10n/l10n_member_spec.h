#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillora {

// What the English catalogue says about one member, beside its text: the parameters a
// caller passes, which of them picks a plural form, which languages have a wording of
// their own, and, for a member that only repeats another one, which.
struct L10nMemberSpec {
    enum class ParamType { text, count };
    struct Param {
        QString name;
        ParamType type = ParamType::text;
    };

    QString key;
    QString group;
    QList<Param> params;
    // The count parameter whose plural category chooses the wording; empty for none.
    QString pluralParam;
    // Every language with more than one whole-number category must give forms.
    bool pluralInAll = false;
    // Parameters that a language may leave out of its wording.
    QStringList mayOmit;
    // When set, only these languages have a wording of their own; all others show English.
    std::optional<QStringList> translatedIn;
    // Set for a member that shows another member's text: the member, and per-language exceptions.
    QString sameAs;
    QHash<QString, QString> sameAsIn;

    bool isAlias() const { return !sameAs.isEmpty(); }
    QString aliasTarget(const QString& language) const { return sameAsIn.value(language, sameAs); }
    bool hasOwnTextIn(const QString& language) const {
        return language == QLatin1String("en") || !translatedIn || translatedIn->contains(language);
    }
    int paramIndex(const QString& name) const;
};

}  // namespace quillora
