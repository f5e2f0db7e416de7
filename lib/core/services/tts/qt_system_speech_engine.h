#pragma once

#include <memory>

#include "core/services/tts/system_speech_engine.h"
#include "core/services/tts/tts_error.h"

class QTextToSpeech;

namespace quillora {

// The system synthesiser through Qt TextToSpeech (speech-dispatcher or flite here).
class QtSystemSpeechEngine : public SystemSpeechEngine {
    Q_OBJECT
public:
    // An utterance that has not begun within this time is given up.
    static constexpr int startTimeoutMs = 10000;

    // `engine` names a Qt TextToSpeech engine; empty picks the platform's default.
    explicit QtSystemSpeechEngine(const QString& engine = {}, QObject* parent = nullptr);
    ~QtSystemSpeechEngine() override;

    QCoro::Task<void> stop() override;
    QCoro::Task<bool> isLanguageAvailable(QString languageTag) override;
    QCoro::Task<void> setLanguage(QString languageTag) override;
    void setAwaitSpeakCompletion(bool wait) override { awaitCompletion_ = wait; }
    QCoro::Task<int> speak(QString text) override;

Q_SIGNALS:
    // The end of utterance `id`: 1 when it had begun, else 0.
    void utteranceFinished(quint64 id, int result);

private:
    void requireEngine() const;
    void onStateChanged(int state);
    void finishUtterance(bool failed);

    std::unique_ptr<QTextToSpeech> tts_;
    QString unavailableReason_;
    TtsFailureCause unavailableCause_ = TtsFailureCause::engineMissing;
    bool awaitCompletion_ = false;
    quint64 utterance_ = 0;
    bool active_ = false;
    bool begun_ = false;
    bool stopping_ = false;
};

}  // namespace quillora
