#pragma once

#include <QStringList>
#include <optional>
#include <stdexcept>

#include "core/services/tts/system_speech_engine.h"

namespace quillora::test {

// A synthesiser that records what it is asked and "speaks" at once: it reports the
// start and the end of each utterance and answers `answer`.
class FakeSystemSpeechEngine : public SystemSpeechEngine {
    Q_OBJECT
public:
    QCoro::Task<void> stop() override {
        calls << QStringLiteral("stop");
        co_return;
    }
    QCoro::Task<bool> isLanguageAvailable(QString languageTag) override {
        calls << "available? " + languageTag;
        if (failLanguage) throw std::runtime_error(failLanguage->toStdString());
        co_return languages.contains(languageTag);
    }
    QCoro::Task<void> setLanguage(QString languageTag) override {
        calls << "language " + languageTag;
        co_return;
    }
    void setAwaitSpeakCompletion(bool wait) override { calls << QStringLiteral("await %1").arg(wait); }
    QCoro::Task<int> speak(QString text) override {
        calls << "speak " + text;
        if (failSpeak) throw std::runtime_error(failSpeak->toStdString());
        if (answer == 1) {
            Q_EMIT started();
            Q_EMIT completed();
        }
        co_return answer;
    }

    QStringList languages;
    std::optional<QString> failLanguage;
    std::optional<QString> failSpeak;
    int answer = 1;
    QStringList calls;
};

}  // namespace quillora::test
