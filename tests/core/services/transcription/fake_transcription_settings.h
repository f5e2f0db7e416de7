/*
 * Answers the settings interface from public fields that a test may change at any time between
 * calls. Each getter reads its field when it is called and returns a copy, so a later call sees a
 * new value and repeated calls see the same one.
 */
#pragma once

#include "core/services/transcription/transcription_settings.h"

namespace quillora::test {

// Settings held in plain fields, defaults as a fresh installation has them.
class FakeTranscriptionSettings : public TranscriptionSettings {
protected:
    // QCoro 0.8 moves from an lvalue given to co_return, which would empty the field.
    template <typename T>
    static T copy(const T& value) { return value; }

public:
    TranscriptionProvider provider = TranscriptionProvider::whisperLocal;
    QString defaultLanguage = QStringLiteral("auto");
    // Empty means that no interface language was chosen, which is a different state from an empty
    // string.
    std::optional<QString> appLanguage;
    QString whisperLocalModel = QStringLiteral("base");
    QString groqModel = QStringLiteral("whisper-large-v3");
    QString elevenLabsModel = QStringLiteral("scribe_v2");
    bool diarize = false;
    // Zero stands for an unknown number of speakers; the ElevenLabs engine tests expect no count
    // to be sent for it.
    int numSpeakers = 0;
    // The three keys start unset. A test can also store an empty string, and the engine tests
    // require both states to be reported as a missing key.
    std::optional<QString> openAiKey;
    std::optional<QString> groqKey;
    std::optional<QString> elevenLabsKey;
    int autoTranscribeMaxMinutes = 15;
    bool filterBracketedText = true;
    bool copyToClipboardAfterTranscription = true;
    bool quickNotesAutoCopy = true;

    // Every getter passes its field through copy(), and a new one should do the same: the task may
    // then move from the temporary, and the field keeps its value for the next read.
    QCoro::Task<TranscriptionProvider> getTranscriptionProvider() override { co_return copy(provider); }
    QCoro::Task<QString> getDefaultLanguage() override { co_return copy(defaultLanguage); }
    QCoro::Task<std::optional<QString>> getAppLanguage() override { co_return copy(appLanguage); }
    QCoro::Task<QString> getWhisperLocalModel() override { co_return copy(whisperLocalModel); }
    QCoro::Task<QString> getGroqModel() override { co_return copy(groqModel); }
    QCoro::Task<QString> getElevenLabsModel() override { co_return copy(elevenLabsModel); }
    QCoro::Task<bool> getDiarize() override { co_return copy(diarize); }
    QCoro::Task<int> getNumSpeakers() override { co_return copy(numSpeakers); }
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override { co_return copy(openAiKey); }
    QCoro::Task<std::optional<QString>> getGroqApiKey() override { co_return copy(groqKey); }
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey() override { co_return copy(elevenLabsKey); }
    QCoro::Task<int> getAutoTranscribeMaxMinutes() override { co_return copy(autoTranscribeMaxMinutes); }
    QCoro::Task<bool> getFilterBracketedText() override { co_return copy(filterBracketedText); }
    QCoro::Task<bool> getCopyToClipboardAfterTranscription() override { co_return copy(copyToClipboardAfterTranscription); }
    QCoro::Task<bool> getQuickNotesAutoCopy() override { co_return copy(quickNotesAutoCopy); }
};

}  // namespace quillora::test
