#pragma once

#include "core/utils/life_guard.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/tts/tts_provider.h"

namespace quillora {

class L10n;
class SettingsService;
class TtsService;
class TtsVoicePickerController;

// How the spoken assistant answers: the mode with its ElevenLabs agents, the speech
// provider, the voice and the speech model. Unlike the other groups it reads and writes
// the settings store itself; each change shows first, then is stored. Each cloud engine
// keeps the voice last chosen for it, so that switching the provider back brings it
// back; a sample of the chosen voice is spoken through the speech service.
class AssistantSectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString ttsProvider READ ttsProvider NOTIFY changed)
    // "elevenlabs", "openai" or empty (no voice area)
    Q_PROPERTY(QString effectiveProvider READ effectiveProvider NOTIFY changed)
    // name, id, active
    Q_PROPERTY(QVariantList agents READ agentRows NOTIFY changed)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY changed)
    Q_PROPERTY(QString modelId READ modelId NOTIFY changed)
    Q_PROPERTY(bool modelLoading READ modelLoading NOTIFY changed)
    // id, label (the four ElevenLabs speech models)
    Q_PROPERTY(QVariantList modelEntries READ modelEntries CONSTANT)
    Q_PROPERTY(QObject* voicePicker READ voicePickerObject CONSTANT)
    // The sample is being synthesised / is playing.
    Q_PROPERTY(bool previewBusy READ previewBusy NOTIFY changed)
    Q_PROPERTY(bool previewPlaying READ previewPlaying NOTIFY changed)

public:
    struct Dependencies {
        SettingsService* settings = nullptr;
        // The speech service's resolved engine and its cache reset.
        std::function<QCoro::Task<TtsProvider>()> resolvedProvider;
        std::function<void()> clearProviderCache;
        // Speaks the voice sample (none: no sample is offered) in the texts' language.
        TtsService* speech = nullptr;
        std::function<const L10n&()> texts;
    };

    AssistantSectionController(Dependencies deps, std::unique_ptr<TtsVoicePickerController> picker,
                               QObject* parent = nullptr);
    ~AssistantSectionController() override;

    // The engine the voice list follows: a fixed preference, else what "auto" resolved to.
    static QString effectiveProviderFor(const QString& preference, std::optional<TtsProvider> resolved);

    bool loading() const { return loading_; }
    QString mode() const { return mode_; }
    QString ttsProvider() const { return preference_; }
    QString effectiveProvider() const { return effectiveProviderFor(preference_, resolved_); }
    QVariantList agentRows() const;
    const QList<QVariantMap>& agents() const { return agents_; }
    int activeIndex() const { return active_; }
    QString modelId() const { return modelId_; }
    bool modelLoading() const { return modelLoading_; }
    QVariantList modelEntries() const;
    QObject* voicePickerObject() const;
    TtsVoicePickerController& voicePicker() { return *picker_; }

    QCoro::Task<void> loadSettings();
    Q_INVOKABLE void setAssistantMode(const QString& mode);
    Q_INVOKABLE void setTtsProvider(const QString& provider);
    Q_INVOKABLE void setTtsVoice(const QString& id, const QString& label);
    Q_INVOKABLE void setActiveAgent(int index);
    // The agent dialog's save: both texts trimmed; false (the dialog stays) when one is blank.
    Q_INVOKABLE bool addAgent(const QString& name, const QString& id);
    Q_INVOKABLE bool editAgent(int index, const QString& name, const QString& id);
    // After the confirmation.
    Q_INVOKABLE void removeAgent(int index);
    // Enter in the model field (not trimmed; empty is ignored) or a menu entry.
    Q_INVOKABLE void submitModelId(const QString& text);
    // Speaks a short sample with the stored provider and voice, or stops it.
    Q_INVOKABLE void togglePreview();
    // True when the sample was handed to playback; a failure is told through `message`.
    QCoro::Task<bool> playPreview();
    bool previewBusy() const { return previewBusy_; }
    bool previewPlaying() const { return previewPlaying_; }
    // For tests and the view: the operations' stores have finished.
    QCoro::Task<void> settled();

signals:
    void changed();
    void writesSettled();
    // kind: "error"
    void message(const QString& text, const QString& kind);

private:
    void saveAgents();
    void store(std::function<QCoro::Task<void>()> write);
    QCoro::Task<void> drainWrites();
    void syncPicker();
    // The voice remembered for `provider` becomes the chosen one (none: no voice).
    QCoro::Task<void> restoreVoiceFor(QString provider);

    Dependencies deps_;
    std::unique_ptr<TtsVoicePickerController> picker_;
    QList<QVariantMap> agents_;
    int active_ = 0;
    bool loading_ = true;
    QString mode_ = QStringLiteral("native");
    QString preference_ = QStringLiteral("auto");
    std::optional<QString> voiceId_;
    QString voiceLabel_;
    std::optional<TtsProvider> resolved_;
    std::optional<QString> elevenLabsKey_;
    QString modelId_;
    bool modelLoading_ = true;
    bool previewBusy_ = false;
    bool previewPlaying_ = false;
    // Writes run one after another, in the order the changes were made.
    QList<std::function<QCoro::Task<void>()>> writes_;
    bool writing_ = false;
    LifeGuard guard_;
};

}  // namespace quillora
