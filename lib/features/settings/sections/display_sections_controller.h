#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "l10n/l10n.h"

namespace quillora {

class L10nScope;
class SettingsController;

// One language of the interface picker; no code follows the system.
struct UiLanguageEntry {
    std::optional<QString> code;
    QString name;
    QString flag;
};

// The language row with its picker, and the export-content row, of the Display group.
// A language is applied at once: stored and switched in the running application.
class DisplaySectionsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    Q_PROPERTY(QString languageFlag READ languageFlag NOTIFY changed)
    // code ("" for the system), name, flag, current
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)
    Q_PROPERTY(QString exportContentType READ exportContentType NOTIFY changed)
    // value, label
    Q_PROPERTY(QVariantList exportContentTypes READ exportContentTypes NOTIFY changed)
    // The row of the stored type in that list.
    Q_PROPERTY(int exportContentTypeIndex READ exportContentTypeIndex NOTIFY changed)

public:
    using LocaleSwitch = std::function<void(const std::optional<QString>&)>;

    // `switchLocale` turns the running views to a language (none: the system's).
    DisplaySectionsController(SettingsController& settings, L10nScope& l10n, LocaleSwitch switchLocale,
                              QObject* parent = nullptr);

    // The system entry first, then the fourteen languages in their own names.
    static QList<UiLanguageEntry> languageEntries(const L10n& l10n);
    // The entry of the stored code; the system entry for none or an unknown code.
    static UiLanguageEntry currentEntry(const std::optional<QString>& stored, const L10n& l10n);

    QString languageName() const;
    QString languageFlag() const;
    QVariantList languages() const;
    QString exportContentType() const;
    QVariantList exportContentTypes() const;
    int exportContentTypeIndex() const { return exportContentType() == QLatin1String("summary") ? 1 : 0; }

    // The picker's answer ("" for the system entry); the current choice does nothing.
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void chooseExportContentType(const QString& type);

signals:
    void changed();

private:
    SettingsController& settings_;
    L10nScope& l10n_;
    LocaleSwitch switchLocale_;
};

}  // namespace quillora
