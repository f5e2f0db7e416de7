/*
 * Serves the language row, its picker and the export-content row with values worked out on demand
 * from the settings state and the current texts. The getters keep no copy of their own, so a bound
 * view is right as long as it reads again on the one change signal, which both settings and
 * language changes raise. The choose methods write through the settings controller, and a new
 * language is then also handed to the locale callback.
 */
#include "features/settings/sections/display_sections_controller.h"

#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_scope.h"

namespace quillora {

DisplaySectionsController::DisplaySectionsController(SettingsController& settings, L10nScope& l10n,
                                                     LocaleSwitch switchLocale, QObject* parent)
    : QObject(parent), settings_(settings), l10n_(l10n), switchLocale_(std::move(switchLocale)) {
    // Both sources raise the same signal because the rows mix stored values with translated
    // labels: a language switch alters the system entry's name and the export labels even if no
    // setting changed.
    connect(&settings_, &SettingsController::stateChanged, this, &DisplaySectionsController::changed);
    connect(&l10n_, &L10nScope::languageChanged, this, &DisplaySectionsController::changed);
}

QList<UiLanguageEntry> DisplaySectionsController::languageEntries(const L10n& l10n) {
    const auto code = [](const char* c) { return std::optional<QString>(QString::fromLatin1(c)); };
    return {
        {std::nullopt, l10n.languageSystem(), QStringLiteral("🌐")},
        {code("en"), QStringLiteral("English"), QStringLiteral("🇬🇧")},
        {code("sk"), QStringLiteral("Slovenčina"), QStringLiteral("🇸🇰")},
        {code("cs"), QStringLiteral("Čeština"), QStringLiteral("🇨🇿")},
        {code("de"), QStringLiteral("Deutsch"), QStringLiteral("🇩🇪")},
        {code("fr"), QStringLiteral("Français"), QStringLiteral("🇫🇷")},
        {code("es"), QStringLiteral("Español"), QStringLiteral("🇪🇸")},
        {code("pt"), QStringLiteral("Português"), QStringLiteral("🇵🇹")},
        {code("it"), QStringLiteral("Italiano"), QStringLiteral("🇮🇹")},
        {code("pl"), QStringLiteral("Polski"), QStringLiteral("🇵🇱")},
        {code("hu"), QStringLiteral("Magyar"), QStringLiteral("🇭🇺")},
        {code("ru"), QStringLiteral("Русский"), QStringLiteral("🇷🇺")},
        {code("uk"), QStringLiteral("Українська"), QStringLiteral("🇺🇦")},
        {code("ja"), QStringLiteral("日本語"), QStringLiteral("🇯🇵")},
        {code("zh"), QStringLiteral("中文"), QStringLiteral("🇨🇳")},
    };
}

UiLanguageEntry DisplaySectionsController::currentEntry(const std::optional<QString>& stored, const L10n& l10n) {
    const QList<UiLanguageEntry> entries = languageEntries(l10n);
    // A stored "de" returns the Deutsch entry. No stored code equals the empty code of the first
    // entry, so the system entry matches here without a special case.
    for (const UiLanguageEntry& e : entries)
        if (e.code == stored) return e;
    // An unknown code such as "xx" ends here. This relies on languageEntries() putting the system
    // entry first and never being empty.
    return entries.first();
}

QString DisplaySectionsController::languageName() const {
    return currentEntry(settings_.state().selectedAppLanguage, l10n_.current()).name;
}

QString DisplaySectionsController::languageFlag() const {
    return currentEntry(settings_.state().selectedAppLanguage, l10n_.current()).flag;
}

QVariantList DisplaySectionsController::languages() const {
    // The mark follows the resolved entry, not the raw stored code: with "xx" stored, the system
    // row is marked instead of no row at all.
    const UiLanguageEntry current = currentEntry(settings_.state().selectedAppLanguage, l10n_.current());
    QVariantList rows;
    for (const UiLanguageEntry& e : languageEntries(l10n_.current()))
        rows.append(QVariantMap{{QStringLiteral("code"), e.code.value_or(QString())},
                                {QStringLiteral("name"), e.name},
                                {QStringLiteral("flag"), e.flag},
                                {QStringLiteral("current"), e.code == current.code}});
    return rows;
}

QString DisplaySectionsController::exportContentType() const { return settings_.state().exportContentType; }

QVariantList DisplaySectionsController::exportContentTypes() const {
    const L10n& t = l10n_.current();
    // The order is tied to exportContentTypeIndex(), which answers 1 for "summary" and 0
    // otherwise; moving or inserting a row means changing that too.
    return {QVariantMap{{QStringLiteral("value"), QStringLiteral("transcript")}, {QStringLiteral("label"), t.exportTranscript()}},
            QVariantMap{{QStringLiteral("value"), QStringLiteral("summary")}, {QStringLiteral("label"), t.exportSummary()}}};
}

void DisplaySectionsController::chooseLanguage(const QString& code) {
    // languages() gives the system entry's missing code to the view as "", and this turns it back.
    const std::optional<QString> chosen = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    // Compared with what is stored, so that choosing the system entry also removes a
    // stored code the picker does not know.
    if (chosen == settings_.state().selectedAppLanguage) return;
    // The system choice travels as an invalid QVariant, not as an empty string.
    settings_.changeSetting(QStringLiteral("selectedAppLanguage"), chosen ? QVariant(*chosen) : QVariant());
    switchLocale_(chosen);
}

void DisplaySectionsController::chooseExportContentType(const QString& type) {
    // Unlike a language, an export type has no empty choice, so "" is ignored.
    if (type.isEmpty() || type == exportContentType()) return;
    settings_.changeSetting(QStringLiteral("exportContentType"), type);
}

}  // namespace quillora
