#pragma once

#include "core/utils/life_guard.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QJsonObject;
class QNetworkAccessManager;

namespace quillora {

class L10n;

class AudioPlayerPlatform;

// One voice of the ElevenLabs account.
struct ElevenLabsVoice {
    QString voiceId;
    QString name;
    QString category;
    std::optional<QString> gender;
    std::optional<QString> accent;
    std::optional<QString> previewUrl;

    // Throws std::runtime_error when the id or the name is missing or a field has the wrong type.
    static ElevenLabsVoice fromJson(const QJsonObject& object);
    bool operator==(const ElevenLabsVoice&) const = default;
};

// The voices of one speech provider and the one the user taps: the account's ElevenLabs
// voices fetched with its key and grouped by category, with their samples; the six
// OpenAI voices as a fixed list. It stores nothing; the choice goes to `chosen`.
class TtsVoicePickerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The failure in English, for the log; the screen shows the catalogue's `errorKey`
    // with `errorArgs` in the interface's language.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QVariantList errorArgs READ errorArgs NOTIFY changed)
    // category, headingKey, voices [{id, name, subtitle, hasPreview, current, playing}]
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // id, label, current
    Q_PROPERTY(QVariantList openAiVoices READ openAiVoices NOTIFY changed)

public:
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayerPlatform>()>;
    static constexpr int kDefaultTimeoutMs = 15000;

    TtsVoicePickerController(QNetworkAccessManager& network, QUrl elevenLabsBase, PlayerFactory player,
                             QObject* parent = nullptr);
    ~TtsVoicePickerController() override;

    // The body of "/v1/voices"; throws on a malformed body or voice.
    static QList<ElevenLabsVoice> parseVoices(const QByteArray& body);
    static int categoryRank(const QString& category);
    // The catalogue key of a known category's heading; empty for a category the account
    // invents, which is shown by its own name.
    static QString categoryHeadingKey(const QString& category);
    static void sortVoices(QList<ElevenLabsVoice>& voices);
    // Groups of (category, voices) in display order.
    static QList<QPair<QString, QList<ElevenLabsVoice>>> groupVoices(const QList<ElevenLabsVoice>& sorted);

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // The assistant's values; a new provider or key fetches when needed.
    void setParameters(const QString& provider, const std::optional<QString>& apiKey,
                       const std::optional<QString>& currentVoiceId);

    QString provider() const { return provider_; }
    bool hasKey() const { return apiKey_ && !apiKey_->isEmpty(); }
    bool loading() const { return loading_; }
    QString errorText() const { return error_ ? error_->logText : QString(); }
    QString errorKey() const { return error_ ? error_->key : QString(); }
    QVariantList errorArgs() const { return error_ ? error_->args : QVariantList(); }
    // What the screen shows for the failure, in `texts`' language; empty without one.
    QString errorMessage(const L10n& texts) const;
    QVariantList groups() const;
    QVariantList openAiVoices() const;
    const std::optional<QList<ElevenLabsVoice>>& voices() const { return voices_; }
    std::optional<QString> playingId() const { return playingId_; }

    QCoro::Task<void> fetchVoices();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void choose(const QString& voiceId, const QString& label);
    Q_INVOKABLE void togglePreview(const QString& voiceId);
    QCoro::Task<void> playPreview(QString voiceId, QString url);

signals:
    void changed();
    void chosen(const QString& voiceId, const QString& label);

private:
    AudioPlayerPlatform* player();

    QNetworkAccessManager& network_;
    QUrl base_;
    PlayerFactory playerFactory_;
    std::unique_ptr<AudioPlayerPlatform> player_;
    int timeoutMs_ = kDefaultTimeoutMs;
    QString provider_;
    std::optional<QString> apiKey_;
    std::optional<QString> currentVoiceId_;
    std::optional<QList<ElevenLabsVoice>> voices_;
    std::optional<QString> listKey_;
    bool loading_ = false;
    struct Failure {
        QString key;
        QVariantList args;
        QString logText;
    };
    std::optional<Failure> error_;
    std::optional<QString> playingId_;
    LifeGuard guard_;
};

}  // namespace quillora
