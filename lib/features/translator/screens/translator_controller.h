#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/translation/translation_pipeline_service.h"
#include "features/translator/screens/translator_transcript_model.h"
#include "features/translator/screens/translator_turn.h"

namespace quillora {

class ConversationsDao;
class L10n;
class SettingsService;
struct ConversationTurn;

// The two-sided interpreter: each person taps their side, speaks and taps again; the
// turn is transcribed, shown at once, translated into the other side's language, read
// aloud and kept in a conversation of the history. One turn at a time.
class TranslatorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString languageA READ languageA NOTIFY pairChanged)
    Q_PROPERTY(QString languageB READ languageB NOTIFY pairChanged)
    Q_PROPERTY(QString languageNameA READ languageNameA NOTIFY textsChanged)
    Q_PROPERTY(QString languageNameB READ languageNameB NOTIFY textsChanged)
    Q_PROPERTY(bool autoDetect READ autoDetect NOTIFY pairChanged)
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY flagsChanged)
    Q_PROPERTY(bool autoCopy READ autoCopy NOTIFY flagsChanged)
    Q_PROPERTY(QString autoCopyToolTip READ autoCopyToolTip NOTIFY flagsChanged)
    Q_PROPERTY(bool idle READ idle NOTIFY stateChanged)
    Q_PROPERTY(QString recordingSide READ recordingSideName NOTIFY stateChanged)
    Q_PROPERTY(QString busySide READ busySideName NOTIFY stateChanged)
    Q_PROPERTY(QString statusA READ statusA NOTIFY textsChanged)
    Q_PROPERTY(QString statusB READ statusB NOTIFY textsChanged)
    Q_PROPERTY(QString emptyHintA READ emptyHintA NOTIFY textsChanged)
    Q_PROPERTY(QString emptyHintB READ emptyHintB NOTIFY textsChanged)
    Q_PROPERTY(QObject* panelA READ panelA CONSTANT)
    Q_PROPERTY(QObject* panelB READ panelB CONSTANT)
    // [{code, name}] of every offered language, named in the interface language.
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY textsChanged)
    // The interface language; the view binds it so that names follow a switch.
    Q_PROPERTY(QString uiLanguage READ uiLanguage WRITE setUiLanguage NOTIFY textsChanged)

public:
    static constexpr int maxTurnsShown = 80;

    struct Dependencies {
        SettingsService* settings = nullptr;
        ConversationsDao* conversations = nullptr;
        // The default microphone, without a realtime stream: the new file, or none.
        std::function<QCoro::Task<std::optional<QString>>()> startRecording;
        std::function<QCoro::Task<std::optional<QString>>()> stopRecording;
        std::function<std::optional<QString>()> recorderError;
        std::function<QCoro::Task<TranslationTurnResult>(QString path, TranslationPipelineService::PartialCallback,
                                                         std::optional<QString> source, QString target)>
            translateTurn;
        // Speech output; a later call or a stop overtakes it. The answer: whether it was
        // spoken (false also for an overtaken one).
        std::function<QCoro::Task<bool>(QString text, QString language)> speak;
        std::function<void()> stopSpeaking;
        std::function<void(QString text)> setClipboard;
        std::function<const L10n&()> texts;
    };

    explicit TranslatorController(Dependencies deps, QObject* parent = nullptr);
    // Leaving mid-turn stops the recording and deletes its file: nobody will hear it.
    ~TranslatorController() override;

    const QString& languageA() const { return languageA_; }
    const QString& languageB() const { return languageB_; }
    QString languageNameA() const;
    QString languageNameB() const;
    bool autoDetect() const { return autoDetect_; }
    bool voiceEnabled() const { return voiceEnabled_; }
    bool autoCopy() const { return autoCopy_; }
    QString autoCopyToolTip() const;
    bool idle() const { return !recordingSide_ && !busySide_ && !starting_; }
    QString recordingSideName() const { return recordingSide_ ? translatorSideName(*recordingSide_) : QString(); }
    QString busySideName() const { return busySide_ ? translatorSideName(*busySide_) : QString(); }
    QString statusA() const { return speakerStatusText(TranslatorSide::a); }
    QString statusB() const { return speakerStatusText(TranslatorSide::b); }
    QString emptyHintA() const { return emptyHint(TranslatorSide::a); }
    QString emptyHintB() const { return emptyHint(TranslatorSide::b); }
    QObject* panelA() { return &panelA_; }
    QObject* panelB() { return &panelB_; }
    QVariantList languageOptions() const;
    QString uiLanguage() const;
    void setUiLanguage(const QString& code);

    const QList<TranslatorTurn>& turns() const { return turns_; }
    const std::optional<QString>& currentConversationId() const { return conversationId_; }
    std::optional<QString> lockedLanguage(TranslatorSide side) const { return locked_[int(side)]; }

    // Reads the stored pair and flags; asks for a pair when none was chosen yet.
    Q_INVOKABLE void load() { _loadPair(); }
    // A tap on a side's talk button: ends that side's turn, or starts one.
    Q_INVOKABLE void toggleTurn(const QString& side);
    // The pair picker may open (only when idle).
    Q_INVOKABLE bool canChangePair() const { return idle(); }
    // The picker's choice; the two languages may be the same.
    Q_INVOKABLE void applyPair(const QString& languageA, const QString& languageB, bool autoDetect);
    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void toggleVoice();
    Q_INVOKABLE void toggleAutoCopy();
    // The history may open (only when idle); the view pushes it.
    Q_INVOKABLE bool canOpenHistory() const { return idle(); }
    // The history page closed with the chosen conversation's id, or nothing.
    Q_INVOKABLE void historyClosed(const QVariant& chosenId);
    Q_INVOKABLE void copyText(const QString& text);
    // Reads a bubble aloud in the language of the panel `side`.
    Q_INVOKABLE void speakText(const QString& text, const QString& side);
    // The speech output broke off after it had begun: said when it was this screen's
    // latest reading, once.
    void speechBrokeOff();

    QCoro::Task<void> _loadPair();
    QCoro::Task<void> _startTurn(TranslatorSide side);
    QCoro::Task<void> _endTurn(TranslatorSide side);
    QCoro::Task<void> _loadConversation(QString id);
    // After the history: a conversation deleted there is no longer the current one.
    QCoro::Task<void> _dropDeletedConversation();

    QString speakerStatusText(TranslatorSide side) const;
    QString emptyHint(TranslatorSide side) const;
    std::optional<QString> sttSourceFor(TranslatorSide side) const;
    static QString conversationTitle(const QString& languageA, const QString& languageB);

signals:
    void pairChanged();
    void flagsChanged();
    void stateChanged();
    void textsChanged();
    // The view opens the pair picker (first visit, no pair stored yet).
    void pairPickerRequested();
    // Both panels scroll to the newest turn.
    void scrollToLatestRequested();
    void message(const QString& text, const QString& kind);
    // A turn finished on screen and, when it succeeded, was stored.
    void turnFinished();
    void conversationLoaded();

private:
    const QString& languageOf(TranslatorSide side) const { return side == TranslatorSide::a ? languageA_ : languageB_; }
    void resetDetectionLock();
    void registerDetection(TranslatorSide side, const std::optional<QString>& language);
    void appendTurn(TranslatorTurn turn);
    void replaceLastTurn(TranslatorTurn turn);
    void replaceAllTurns(QList<TranslatorTurn> turns);
    void trimToLimit();
    QCoro::Task<void> _persistTurn(TranslatorSide side, QString original, QString translated, QString audioPath);
    // Speaks and says so when nothing could be spoken, unless a later reading or a stop
    // took its place.
    QCoro::Task<void> _speak(QString text, QString language);
    void _stopSpeaking();
    void setRecording(std::optional<TranslatorSide> side);
    void setBusy(std::optional<TranslatorSide> side);
    static TranslatorTurn turnFromStored(const ConversationTurn& row);

    Dependencies deps_;
    // Counts readings and stops: a reading's failure counts only while it is the latest.
    quint64 speechRequests_ = 0;
    // The reading whose failure was already said, so that it is said once.
    quint64 failedRequest_ = 0;
    // The latest request was a reading, not a stop.
    bool reading_ = false;
    QString languageA_ = QStringLiteral("en");
    QString languageB_ = QStringLiteral("es");
    bool autoDetect_ = false;
    bool voiceEnabled_ = true;
    bool autoCopy_ = false;
    std::optional<QString> locked_[2];
    int detections_[2] = {0, 0};
    std::optional<TranslatorSide> recordingSide_;
    std::optional<TranslatorSide> busySide_;
    bool starting_ = false;
    QList<TranslatorTurn> turns_;
    std::optional<QString> conversationId_;
    QString uiLanguage_;
    TranslatorTranscriptModel panelA_;
    TranslatorTranscriptModel panelB_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
