#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora {

// Which transcription engine is chosen when the user sets something up. An engine that
// cannot run (a cloud service without its key, local Whisper without its model) would
// fail every recording, so a newly saved cloud key takes its place, and a first run left
// without any engine ("Later") turns transcription off instead of leaving such an engine
// chosen. An engine that can run is never replaced.
class TranscriptionEngineChoice {
public:
    // The stored engine exists and has what it needs; "none" cannot run.
    static QCoro::Task<bool> canRun(SettingsService& settings, SettingsService::ModelCheck modelCheck);
    // After `cloud`'s key was saved: it becomes the engine when the stored one cannot
    // run. Answers the engine chosen now, or nothing when the choice stayed.
    static QCoro::Task<std::optional<TranscriptionProvider>> adoptSavedKey(SettingsService& settings,
                                                                            TranscriptionProvider cloud,
                                                                            SettingsService::ModelCheck modelCheck);
    // The user goes on without transcription: an engine that cannot run gives way to
    // "none". Answers whether the choice changed.
    static QCoro::Task<bool> leaveOffUnlessRunnable(SettingsService& settings, SettingsService::ModelCheck modelCheck);
    // The cloud engine a key of this settings field serves ("groq", "openai",
    // "elevenLabs"); nothing for the language-model-only keys.
    static std::optional<TranscriptionProvider> engineOfKeyField(const QString& keyField);
};

}  // namespace quillora
