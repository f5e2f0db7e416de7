/*
 * Decides whether the stored transcription engine may stay, and writes a new choice only when it
 * may not. Both changing methods ask canRun first and store afterwards, so a runnable engine is
 * left untouched. All state lives in the SettingsService passed in; the class keeps none.
 */
#include "core/services/settings/transcription_engine_choice.h"

namespace quillora {

QCoro::Task<bool> TranscriptionEngineChoice::canRun(SettingsService& settings, SettingsService::ModelCheck modelCheck) {
    auto reading = settings.getTranscriptionProvider();
    const TranscriptionProvider provider = co_await reading;
    if (provider == TranscriptionProvider::none) co_return false;
    // Without a way to look at the model files the local engine counts as ready, as it
    // did before anyone could tell.
    if (!modelCheck) modelCheck = [](QString) -> QCoro::Task<bool> { co_return true; };
    // The service decides what the stored engine needs; the model check is only handed on to it.
    auto checking = settings.isTranscriptionConfigured(std::move(modelCheck));
    co_return co_await checking;
}

QCoro::Task<std::optional<TranscriptionProvider>> TranscriptionEngineChoice::adoptSavedKey(
    SettingsService& settings, TranscriptionProvider cloud, SettingsService::ModelCheck modelCheck) {
    auto checking = canRun(settings, std::move(modelCheck));
    const bool runnable = co_await checking;
    if (runnable) co_return std::nullopt;
    auto storing = settings.setTranscriptionProvider(cloud);
    co_await storing;
    co_return cloud;
}

QCoro::Task<bool> TranscriptionEngineChoice::leaveOffUnlessRunnable(SettingsService& settings,
                                                                    SettingsService::ModelCheck modelCheck) {
    auto reading = settings.getTranscriptionProvider();
    const TranscriptionProvider provider = co_await reading;
    // This has to come before canRun, which also answers false for "none": otherwise "none" would
    // be stored again and reported as a change.
    if (provider == TranscriptionProvider::none) co_return false;
    auto checking = canRun(settings, std::move(modelCheck));
    const bool runnable = co_await checking;
    if (runnable) co_return false;
    auto storing = settings.setTranscriptionProvider(TranscriptionProvider::none);
    co_await storing;
    co_return true;
}

// The comparison is exact and case-sensitive: "openai" gives an engine, while "openAI" gives
// nothing.
std::optional<TranscriptionProvider> TranscriptionEngineChoice::engineOfKeyField(const QString& keyField) {
    if (keyField == QLatin1String("groq")) return TranscriptionProvider::groq;
    if (keyField == QLatin1String("openai")) return TranscriptionProvider::openai;
    if (keyField == QLatin1String("elevenLabs")) return TranscriptionProvider::elevenlabs;
    return std::nullopt;
}

}  // namespace quillora
