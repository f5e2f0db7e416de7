#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/transcription_provider.h"
#include "core/services/transcription/whisper/whisper_model.h"
#include "l10n/l10n.h"

namespace quillora {

class L10nScope;
class SettingsController;
struct SettingsState;

// The transcription group: which engine transcribes, its model chips, speaker detection,
// the language and the local engines' panels. The values come from the settings state;
// every choice goes to the settings controller, which stores it at once.
class TranscriptionSectionController : public QObject {
    Q_OBJECT
    // value, name, description, block ("none", "cloud", "offline"), selected
    Q_PROPERTY(QVariantList providerRows READ providerRows NOTIFY changed)
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(bool showKeyRow READ showKeyRow NOTIFY changed)
    Q_PROPERTY(bool keyPresent READ keyPresent NOTIFY changed)
    Q_PROPERTY(QString keyRowText READ keyRowText NOTIFY changed)
    Q_PROPERTY(bool showGroqModels READ showGroqModels NOTIFY changed)
    // id, label, selected
    Q_PROPERTY(QVariantList groqChips READ groqChips NOTIFY changed)
    Q_PROPERTY(QString groqDescription READ groqDescription NOTIFY changed)
    Q_PROPERTY(bool showElevenLabsModels READ showElevenLabsModels NOTIFY changed)
    Q_PROPERTY(QVariantList elevenLabsChips READ elevenLabsChips NOTIFY changed)
    Q_PROPERTY(QString elevenLabsDescription READ elevenLabsDescription NOTIFY changed)
    Q_PROPERTY(bool showDiarization READ showDiarization NOTIFY changed)
    Q_PROPERTY(bool showNumSpeakers READ showNumSpeakers NOTIFY changed)
    // value, label
    Q_PROPERTY(QVariantList speakerEntries READ speakerEntries NOTIFY changed)
    Q_PROPERTY(int speakerIndex READ speakerIndex NOTIFY changed)
    Q_PROPERTY(bool showWhisperPanel READ showWhisperPanel NOTIFY changed)
    Q_PROPERTY(QString whisperModelName READ whisperModelName NOTIFY changed)
    Q_PROPERTY(bool whisperDownloaded READ whisperDownloaded NOTIFY changed)
    // Whether whisper.cpp itself can run here, and the panel's warning line (empty: none).
    Q_PROPERTY(bool whisperRuntimeAvailable READ whisperRuntimeAvailable NOTIFY changed)
    Q_PROPERTY(QString whisperPanelNote READ whisperPanelNote NOTIFY changed)
    Q_PROPERTY(bool showParakeetPanel READ showParakeetPanel NOTIFY changed)
    Q_PROPERTY(bool parakeetInstalled READ parakeetInstalled NOTIFY changed)
    // code, label, flag, current
    Q_PROPERTY(QVariantList languageEntries READ languageEntries NOTIFY changed)
    Q_PROPERTY(QString languageFlag READ languageFlag NOTIFY changed)
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY changed)

public:
    struct Dependencies {
        // The file a Whisper model is kept in; none or a throw: no file.
        std::function<QString(WhisperModel)> whisperPath;
        std::function<bool()> parakeetInstalled;
        // Whether the whisper.cpp library can be loaded; none: it can.
        std::function<bool()> whisperRuntimeAvailable;
    };

    TranscriptionSectionController(SettingsController& settings, L10nScope& l10n, Dependencies deps,
                                   QObject* parent = nullptr);

    // Whether the provider can transcribe with what is typed in the key fields.
    static bool hasApiKey(const SettingsState& state);
    // The stored Whisper choice as the panel shows it: the stored text, "base" when none.
    static QString whisperDisplayName(const std::optional<QString>& stored);
    // The model that the stored choice means: the engine's own resolution.
    static WhisperModel whisperModelFor(const std::optional<QString>& stored);
    // code, label, flag of the fifteen transcription languages in picker order.
    static QVariantList languagesFor(const QString& currentCode, const L10n& l10n);

    QVariantList providerRows() const;
    QString provider() const;
    bool showKeyRow() const;
    bool keyPresent() const;
    QString keyRowText() const;
    bool showGroqModels() const;
    QVariantList groqChips() const;
    QString groqDescription() const;
    bool showElevenLabsModels() const;
    QVariantList elevenLabsChips() const;
    QString elevenLabsDescription() const;
    bool showDiarization() const;
    bool showNumSpeakers() const;
    QVariantList speakerEntries() const;
    int speakerIndex() const;
    bool showWhisperPanel() const;
    QString whisperModelName() const;
    bool whisperDownloaded() const { return whisperDownloaded_; }
    bool whisperRuntimeAvailable() const { return whisperRuntime_; }
    QString whisperPanelNote() const;
    bool showParakeetPanel() const;
    bool parakeetInstalled() const { return parakeetInstalled_; }
    QVariantList languageEntries() const;
    QString languageFlag() const;
    QString languageSubtitle() const;

    // A provider row was tapped (by its value name).
    Q_INVOKABLE void chooseProvider(const QString& name);
    Q_INVOKABLE void chooseGroqModel(const QString& id);
    Q_INVOKABLE void chooseElevenLabsModel(const QString& id);
    Q_INVOKABLE void chooseNumSpeakers(int count);
    Q_INVOKABLE void chooseLanguage(const QString& code);
    // A model manager closed: everything is read again, and the local files looked at anew;
    // a local engine chosen before it could run becomes the engine once it can.
    Q_INVOKABLE void modelsChanged();
    QCoro::Task<void> settleModels();
    // The Whisper question was answered "Cancel": the engine stays as it was.
    Q_INVOKABLE void cancelPendingProvider() { pending_.reset(); }
    // The local engine waiting for its model or install, if any.
    std::optional<TranscriptionProvider> pendingProvider() const { return pending_; }
    Q_INVOKABLE void refreshLocalState();

signals:
    void changed();
    // A short message at the bottom (kind as the screen's, duration in ms).
    void message(const QString& text, const QString& kind, int durationMs);
    void whisperDialogRequested();
    void parakeetManagerRequested();

private:
    // Stores the choice and tells it.
    void storeProvider(const QString& name);
    const L10n& texts() const;
    const SettingsState& state() const;

    SettingsController& settings_;
    L10nScope& l10n_;
    Dependencies deps_;
    // Whether the local engine has what it needs to run now.
    bool canRun(TranscriptionProvider provider) const;

    bool whisperDownloaded_ = false;
    bool whisperRuntime_ = true;
    bool parakeetInstalled_ = false;
    std::optional<TranscriptionProvider> pending_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
