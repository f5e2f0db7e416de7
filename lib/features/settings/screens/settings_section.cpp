/*
 * Maps the settings sections to text names and back, and builds the rows of the settings screen
 * with translated titles. A caller holding a name turns it into a section with
 * settingsSectionFromName() and passes the result to SettingsGroup::all(), which marks the
 * matching group as expanded.
 */
#include "features/settings/screens/settings_section.h"

namespace quillora {

QString settingsSectionName(SettingsSection section) {
    switch (section) {
    case SettingsSection::apiKeys: return QStringLiteral("apiKeys");
    case SettingsSection::transcription: return QStringLiteral("transcription");
    case SettingsSection::llm: return QStringLiteral("llm");
    case SettingsSection::writingStyles: return QStringLiteral("writingStyles");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return QString();
}

std::optional<SettingsSection> settingsSectionFromName(const QString& name) {
    // Reuses settingsSectionName(), so the spelling lives in one place. A new enumerator must be
    // added to this list too, or its name gives nullopt. The match is case-sensitive: "apikeys"
    // finds nothing.
    for (SettingsSection s : {SettingsSection::apiKeys, SettingsSection::transcription, SettingsSection::llm,
                              SettingsSection::writingStyles})
        if (settingsSectionName(s) == name) return s;
    return std::nullopt;
}

QList<SettingsGroup> SettingsGroup::all(const L10n& t, std::optional<SettingsSection> section) {
    // An empty optional equals no section, so without a request every group starts collapsed.
    const auto opens = [&section](SettingsSection s) { return section == s; };
    // Group keys and section names are separate sets: SettingsSection::llm opens "aiAssistant",
    // while "assistant" is never opened from here.
    return {
        {QStringLiteral("display"), t.sectionDisplay(), QString(), QStringLiteral("palette"), QString(), false},
        {QStringLiteral("sync"), t.settingsSyncTitle(), t.settingsSyncSubtitle(), QStringLiteral("sync"),
         QStringLiteral("primary"), false},
        {QStringLiteral("apiKeys"), t.sectionApiKeys(), QString(), QStringLiteral("key"), QString(),
         opens(SettingsSection::apiKeys)},
        {QStringLiteral("transcription"), t.sectionTranscription(), QString(), QStringLiteral("mic"), QString(),
         opens(SettingsSection::transcription)},
        {QStringLiteral("aiAssistant"), t.sectionAiAssistant(), QString(), QStringLiteral("auto_awesome"), QString(),
         opens(SettingsSection::llm)},
        {QStringLiteral("assistant"), t.assistantSectionTitle(), QString(), QStringLiteral("record_voice_over"),
         QString(), false},
        {QStringLiteral("writingStyles"), t.rewriteInStyle(), QString(), QStringLiteral("style"), QString(),
         opens(SettingsSection::writingStyles)},
        {QStringLiteral("storage"), t.sectionStorage(), QString(), QStringLiteral("storage"), QString(), false},
        {QStringLiteral("quickNotes"), t.quickNotesSection(), QString(), QStringLiteral("bolt"), QString(), false},
        {QStringLiteral("audio"), t.sectionAudio(), QString(), QStringLiteral("headphones"), QString(), false},
        {QStringLiteral("advanced"), t.sectionAdvanced(), t.sectionAdvancedSubtitle(), QStringLiteral("tune"),
         QStringLiteral("warning"), false},
    };
}

}  // namespace quillora
