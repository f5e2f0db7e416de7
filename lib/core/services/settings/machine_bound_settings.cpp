/*
 * Lists the machine-bound row names and picks those rows out of a settings map.
 */
#include "core/services/settings/machine_bound_settings.h"

namespace quillora {

const QStringList& MachineBoundSettings::keys() {
    // A field newly added to the struct must be listed here too, or contains and of will pass over
    // it.
    static const QStringList all{openAiBaseUrl,        groqBaseUrl,       elevenLabsBaseUrl,    elevenLabsRealtimeUrl,
                                 anthropicBaseUrl,     geminiBaseUrl,     whisperModelsBaseUrl, whisperLibraryPath,
                                 demoDatabaseUrl,      backendUrl,        backendAnonKey,       parakeetDownloadHost,
                                 parakeetReleaseOwner, parakeetRuntimeSha256};
    return all;
}

QMap<QString, QString> MachineBoundSettings::of(const QMap<QString, QString>& rows) {
    // Absent rows stay absent; a present row is copied even when its value is empty.
    QMap<QString, QString> bound;
    for (const QString& key : keys())
        if (rows.contains(key)) bound.insert(key, rows.value(key));
    return bound;
}

}  // namespace quillora
