#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "l10n/l10n.h"

namespace quillora {

// The groups a caller can ask the settings screen to open expanded.
enum class SettingsSection { apiKeys, transcription, llm, writingStyles };

// "apiKeys", "transcription", "llm", "writingStyles".
QString settingsSectionName(SettingsSection section);
std::optional<SettingsSection> settingsSectionFromName(const QString& name);

// One collapsible group of the settings screen.
struct SettingsGroup {
    QString key;       // "display", "sync", "apiKeys", ... the group's fixed control key
    QString title;
    QString subtitle;  // empty: none
    QString icon;      // a Material icon name
    QString accent;    // "", "primary" (sync) or "warning" (advanced)
    bool initiallyExpanded = false;
    // False while the group's sections are not built: the screen leaves it out.
    bool built = true;

    // The eleven groups in their order; only the one of `section` starts expanded.
    static QList<SettingsGroup> all(const L10n& l10n, std::optional<SettingsSection> section);
};

}  // namespace quillora
