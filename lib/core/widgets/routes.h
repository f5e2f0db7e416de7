#pragma once

#include <QString>

namespace quillora {

// The names of the application's screens, as the navigator and its callers know them.
namespace Routes {
inline const QString home = QStringLiteral("home");
inline const QString noteDetail = QStringLiteral("noteDetail");
inline const QString projects = QStringLiteral("projects");
inline const QString tasks = QStringLiteral("tasks");
inline const QString digest = QStringLiteral("digest");
inline const QString settings = QStringLiteral("settings");
inline const QString translator = QStringLiteral("translator");
// The interpreter's stored conversations; closes with the chosen one's id.
inline const QString conversationHistory = QStringLiteral("conversationHistory");
inline const QString help = QStringLiteral("help");
inline const QString helpAssistant = QStringLiteral("helpAssistant");
inline const QString login = QStringLiteral("login");
// The sync section on a page of its own (the settings screen shows it in its group).
inline const QString syncSettings = QStringLiteral("syncSettings");
inline const QString activeDevices = QStringLiteral("activeDevices");
}  // namespace Routes

}  // namespace quillora
