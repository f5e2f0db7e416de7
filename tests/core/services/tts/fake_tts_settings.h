#pragma once

#include <QStringList>

#include "core/services/tts/tts_settings.h"

namespace quillora::test {

// Settings in plain fields; every read is counted by its name.
struct FakeTtsSettings : TtsSettings {
    QString provider = QStringLiteral("auto");
    std::optional<QString> voiceId;
    QString modelId = QStringLiteral("eleven_flash_v2_5");
    std::optional<QString> openaiKey, elevenLabsKey;
    QStringList reads;

    QCoro::Task<QString> getTtsProvider() override {
        reads << QStringLiteral("provider");
        return text(provider);
    }
    QCoro::Task<std::optional<QString>> getTtsVoiceId() override {
        reads << QStringLiteral("voice");
        return optional(voiceId);
    }
    QCoro::Task<QString> getTtsModelId() override {
        reads << QStringLiteral("model");
        return text(modelId);
    }
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override {
        reads << QStringLiteral("openai key");
        return optional(openaiKey);
    }
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey() override {
        reads << QStringLiteral("elevenlabs key");
        return optional(elevenLabsKey);
    }

private:
    // g++ 12 moves a member named in co_return out of the object: answer a copy.
    static QCoro::Task<QString> text(QString value) { co_return value; }
    static QCoro::Task<std::optional<QString>> optional(std::optional<QString> value) { co_return value; }
};

}  // namespace quillora::test
