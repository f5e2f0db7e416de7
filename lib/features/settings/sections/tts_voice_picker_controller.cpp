/*
 * Fetches the voice list of an ElevenLabs account, sorts and groups it for the picker, and plays
 * voice samples, next to a fixed OpenAI list. setParameters takes the provider, key and current
 * voice and starts fetchVoices when the list may be out of date; the answer passes through
 * parseVoices and sortVoices into `voices_`, which groups() turns into rows. A failure is kept in
 * `error_` as a catalogue key with arguments plus an English text for the log. Both coroutines
 * share the members with the user's taps, so after a wait they check that the controller still
 * lives and that their key or voice is still the wanted one.
 */
#include "features/settings/sections/tts_voice_picker_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <qcoro/qcoronetworkreply.h>
#include <stdexcept>

#include "core/services/audio/audio_player_platform.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "l10n/l10n.h"

namespace quillora {

namespace {

// Pairs of voice id and label; the picker shows them in this order.
const QList<QPair<QString, QString>> kOpenAiVoices{{"alloy", "Alloy"}, {"echo", "Echo"}, {"fable", "Fable"},
                                                   {"onyx", "Onyx"},   {"nova", "Nova"}, {"shimmer", "Shimmer"}};

// A missing key reads as undefined, which is not a string, so it throws just like a wrong type. An
// empty text passes.
QString requiredText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) throw std::runtime_error(std::string("Voice field \"") + key + "\" is missing or not a text");
    return v.toString();
}

// Absent and null both mean "no value"; another type than text still throws, so a malformed voice
// is not mistaken for one without the field.
std::optional<QString> optionalText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw std::runtime_error(std::string("Voice field \"") + key + "\" is not a text");
    return v.toString();
}

}  // namespace

// A voice without a category counts as "premade" and so lands in that group. Without `labels`,
// gender and accent stay unset and the row's subtitle is empty.
ElevenLabsVoice ElevenLabsVoice::fromJson(const QJsonObject& o) {
    ElevenLabsVoice voice;
    voice.voiceId = requiredText(o, "voice_id");
    voice.name = requiredText(o, "name");
    voice.category = optionalText(o, "category").value_or(QStringLiteral("premade"));
    const QJsonValue labels = o.value(QStringLiteral("labels"));
    if (!labels.isUndefined() && !labels.isNull()) {
        if (!labels.isObject()) throw std::runtime_error("Voice field \"labels\" is not an object");
        voice.gender = optionalText(labels.toObject(), "gender");
        voice.accent = optionalText(labels.toObject(), "accent");
    }
    voice.previewUrl = optionalText(o, "preview_url");
    return voice;
}

// The network manager is kept by reference and must outlive the controller. No player is made
// here; player() does that at the first preview.
TtsVoicePickerController::TtsVoicePickerController(QNetworkAccessManager& network, QUrl elevenLabsBase,
                                                   PlayerFactory player, QObject* parent)
    : QObject(parent), network_(network), base_(std::move(elevenLabsBase)), playerFactory_(std::move(player)) {}

// A coroutine still waiting for the network or the player finds its token ended when it resumes,
// and returns before it touches a member that is gone.
TtsVoicePickerController::~TtsVoicePickerController() { guard_.end(); }

// One malformed voice rejects the whole list, as the exception from fromJson is passed on. An
// empty "voices" array is valid and gives an empty list.
QList<ElevenLabsVoice> TtsVoicePickerController::parseVoices(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("The voice list is not a JSON object");
    const QJsonValue voices = document.object().value(QStringLiteral("voices"));
    if (!voices.isArray()) throw std::runtime_error("The voice list has no \"voices\" array");
    QList<ElevenLabsVoice> list;
    for (const QJsonValue& v : voices.toArray()) {
        if (!v.isObject()) throw std::runtime_error("A voice is not a JSON object");
        list.append(ElevenLabsVoice::fromJson(v.toObject()));
    }
    return list;
}

// Lower ranks come first; every unknown category shares rank 3. The names must stay in step with
// categoryHeadingKey.
int TtsVoicePickerController::categoryRank(const QString& c) {
    if (c == QStringLiteral("cloned")) return 0;
    if (c == QStringLiteral("generated")) return 1;
    if (c == QStringLiteral("premade")) return 2;
    return 3;
}

QString TtsVoicePickerController::categoryHeadingKey(const QString& c) {
    if (c == QStringLiteral("cloned")) return QStringLiteral("ttsVoiceGroupCloned");
    if (c == QStringLiteral("generated")) return QStringLiteral("ttsVoiceGroupGenerated");
    if (c == QStringLiteral("premade")) return QStringLiteral("ttsVoiceGroupPremade");
    return QString();
}

// Orders by rank, then by name without regard to case; equal names keep the order of the answer.
// Unknown categories share a rank, so their voices are mixed by name here and only separated in
// groupVoices.
void TtsVoicePickerController::sortVoices(QList<ElevenLabsVoice>& voices) {
    std::stable_sort(voices.begin(), voices.end(), [](const ElevenLabsVoice& a, const ElevenLabsVoice& b) {
        const int ra = categoryRank(a.category), rb = categoryRank(b.category);
        if (ra != rb) return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
}

// Gathers voices by category even when they are not adjacent: Anna (x), Bob (y), Carl (x) become x
// with Anna and Carl, then y with Bob. The order within a group is that of the input.
QList<QPair<QString, QList<ElevenLabsVoice>>> TtsVoicePickerController::groupVoices(
    const QList<ElevenLabsVoice>& sorted) {
    QList<QPair<QString, QList<ElevenLabsVoice>>> groups;
    for (const ElevenLabsVoice& v : sorted) {
        auto it = std::find_if(groups.begin(), groups.end(), [&v](const auto& g) { return g.first == v.category; });
        if (it == groups.end())
            groups.append({v.category, {v}});
        else
            it->second.append(v);
    }
    // Puts the groups in rank order even if the input was not sorted; unknown categories keep the
    // order in which they first appeared.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return categoryRank(a.first) < categoryRank(b.first); });
    return groups;
}

void TtsVoicePickerController::setParameters(const QString& provider, const std::optional<QString>& apiKey,
                                             const std::optional<QString>& currentVoiceId) {
    // Worked out before the members are overwritten, because it compares the old provider and key
    // with the new ones. A change of the current voice alone does not fetch once a list is there.
    const bool fetch = provider == QStringLiteral("elevenlabs") &&
                       (provider_ != QStringLiteral("elevenlabs") || apiKey != apiKey_ || !voices_);
    provider_ = provider;
    apiKey_ = apiKey;
    currentVoiceId_ = currentVoiceId;
    emit changed();
    if (fetch) {
        // A QCoro task starts at once and runs on after its handle is dropped, so nothing has to
        // wait for it here.
        auto task = fetchVoices();
        Q_UNUSED(task);
    }
}

QCoro::Task<void> TtsVoicePickerController::fetchVoices() {
    const LifeToken alive = guard_.token();
    // Without a key there is nothing to ask for: list, error and loading mark are cleared, so
    // voices of an earlier key do not stay on screen.
    if (!apiKey_ || apiKey_->isEmpty()) {
        voices_.reset();
        error_.reset();
        loading_ = false;
        emit changed();
        co_return;
    }
    if (listKey_ == apiKey_ && voices_) co_return;
    // A copy, since setParameters can replace `apiKey_` during the wait. It is compared with the
    // member afterwards and stored as the key the list belongs to.
    const QString key = *apiKey_;
    loading_ = true;
    error_.reset();
    emit changed();
    // The path is appended as text, so the base address must not end in a slash.
    QNetworkRequest request(QUrl(base_.toString() + QStringLiteral("/v1/voices")));
    request.setRawHeader("xi-api-key", key.toUtf8());
    request.setTransferTimeout(timeoutMs_);
    std::optional<Failure> failure;
    QList<ElevenLabsVoice> list;
    try {
        // Qt leaves a reply to the caller to delete; the unique_ptr frees it on each way out.
        std::unique_ptr<QNetworkReply> reply(co_await network_.get(request));
        if (!alive) co_return;
        // Without an HTTP answer the attribute is empty and the status becomes 0, which leads to
        // the "unreachable" branch below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transfer timeout aborts the reply with this error. It is tested before the status,
        // because a 200 may already have arrived when the body stalls.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            // Whole seconds are shown without decimals, others with one: 15000 ms gives "15", 2500
            // ms gives "2.5".
            const QString seconds = QString::number(timeoutMs_ / 1000.0, 'f', timeoutMs_ % 1000 ? 1 : 0);
            failure = Failure{QStringLiteral("ttsVoiceListTimedOut"), {seconds},
                              QStringLiteral("No answer within %1 s").arg(seconds)};
        } else if (status == 200) {
            // The inner try keeps an answer that arrived but cannot be parsed apart from a server
            // that could not be reached.
            try {
                list = parseVoices(reply->readAll());
                sortVoices(list);
            } catch (...) {
                failure = Failure{QStringLiteral("ttsVoiceListUnreadable"), {}, exceptionText(std::current_exception())};
            }
        } else if (status > 0) {
            failure = Failure{QStringLiteral("ttsVoiceListRefused"), {QString::number(status)},
                              QStringLiteral("HTTP ") + QString::number(status)};
        } else {
            failure = Failure{QStringLiteral("ttsVoiceListUnreachable"), {}, reply->errorString()};
        }
    } catch (...) {
        if (!alive) co_return;
        failure = Failure{QStringLiteral("ttsVoiceListUnreachable"), {}, exceptionText(std::current_exception())};
    }
    // The key changed meanwhile: this answer belongs to a list nobody asks for any more.
    if (apiKey_ != key) co_return;
    loading_ = false;
    if (failure) {
        Logger::print(QStringLiteral("[VoicePicker] Voice list failed: ") + failure->logText);
        error_ = failure;
    } else {
        voices_ = list;
        listKey_ = key;
    }
    emit changed();
}

QString TtsVoicePickerController::errorMessage(const L10n& texts) const {
    return error_ ? texts.format(error_->key, error_->args) : QString();
}

void TtsVoicePickerController::refresh() {
    // Forgetting the list's key gets past the early return in fetchVoices, so the same key is
    // asked again. `voices_` is kept, and the old rows stay visible during the request.
    listKey_.reset();
    auto task = fetchVoices();
    Q_UNUSED(task);
}

QVariantList TtsVoicePickerController::groups() const {
    QVariantList rows;
    if (!voices_) return rows;
    for (const auto& [category, voices] : groupVoices(*voices_)) {
        QVariantList items;
        for (const ElevenLabsVoice& v : voices) {
            // Only the labels that are present are joined: "female" and "british" give "female ·
            // british", one alone stands without the dot, none gives an empty subtitle.
            QStringList parts;
            if (v.gender && !v.gender->isEmpty()) parts << *v.gender;
            if (v.accent && !v.accent->isEmpty()) parts << *v.accent;
            items.append(QVariantMap{{QStringLiteral("id"), v.voiceId},
                                     {QStringLiteral("name"), v.name},
                                     {QStringLiteral("subtitle"), parts.join(QStringLiteral(" · "))},
                                     {QStringLiteral("hasPreview"), v.previewUrl && !v.previewUrl->isEmpty()},
                                     {QStringLiteral("current"), currentVoiceId_ == v.voiceId},
                                     {QStringLiteral("playing"), playingId_ == v.voiceId}});
        }
        rows.append(QVariantMap{{QStringLiteral("category"), category},
                                {QStringLiteral("headingKey"), categoryHeadingKey(category)},
                                {QStringLiteral("voices"), items}});
    }
    return rows;
}

QVariantList TtsVoicePickerController::openAiVoices() const {
    QVariantList rows;
    for (const auto& [id, label] : kOpenAiVoices)
        rows.append(QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("current"), currentVoiceId_ == id}});
    return rows;
}

void TtsVoicePickerController::choose(const QString& voiceId, const QString& label) { emit chosen(voiceId, label); }

// Creates the player on first use and keeps it for later previews. The result is null without a
// factory or when the factory returns none; playPreview handles that.
AudioPlayerPlatform* TtsVoicePickerController::player() {
    if (!player_ && playerFactory_) {
        player_ = playerFactory_();
        if (player_)
            connect(player_.get(), &AudioPlayerPlatform::playerStateChanged, this, [this](bool, bool completed) {
                // Only the end of the sample clears the playing mark; other state changes leave it
                // alone.
                if (!completed) return;
                playingId_.reset();
                emit changed();
            });
    }
    return player_.get();
}

void TtsVoicePickerController::togglePreview(const QString& voiceId) {
    if (!voices_) return;
    for (const ElevenLabsVoice& v : *voices_)
        if (v.voiceId == voiceId && v.previewUrl && !v.previewUrl->isEmpty()) {
            auto task = playPreview(voiceId, *v.previewUrl);
            Q_UNUSED(task);
            return;
        }
}

// The parameters are taken by value because the coroutine outlives the call, and `voices_`, where
// the address comes from, may be replaced meanwhile.
QCoro::Task<void> TtsVoicePickerController::playPreview(QString voiceId, QString url) {
    const LifeToken alive = guard_.token();
    AudioPlayerPlatform* p = player();
    // Read before the wait, during which `playingId_` can change. A tap on the voice already
    // playing only stops it.
    const bool same = playingId_ == voiceId;
    try {
        // A failed stop is ignored, so it does not keep the next sample from starting.
        if (p) co_await p->stop();
    } catch (...) {
    }
    if (!alive) co_return;
    if (same) {
        playingId_.reset();
        emit changed();
        co_return;
    }
    // Marked before loading, so the row shows the preview at once and a second tap during loading
    // counts as a stop.
    playingId_ = voiceId;
    emit changed();
    try {
        if (!p) throw std::runtime_error("No audio player");
        co_await p->load(url);
        // Another voice was tapped, or this one stopped, while the sample loaded: it must not
        // start now.
        if (!alive || playingId_ != voiceId) co_return;
        co_await p->play();
    } catch (...) {
        if (!alive) co_return;
        Logger::print(QStringLiteral("[TtsVoicePicker] Preview playback error: ") + exceptionText(std::current_exception()));
        // The mark is cleared only if it is still this voice's; a later preview keeps its own.
        if (playingId_ == voiceId) playingId_.reset();
        emit changed();
    }
}

}  // namespace quillora
