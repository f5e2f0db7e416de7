/*
 * Plays one file at a time through QMediaPlayer and reports position, duration and state as the
 * base class's signals. load() must succeed before play(): it stops the player, applies the chosen
 * output, sets the source and waits until the media is ready. `loaded_` records that success, and
 * `endReported_` keeps the end of a file from being announced twice. Failures to load or play are
 * thrown as std::runtime_error.
 */
#include "core/services/audio/qt_audio_player_platform.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <stdexcept>

#include "core/services/settings/settings_service.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

// EndOfMedia counts as ready because the media is still loaded there; statuses such as loading or
// stalled do not.
bool isReady(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::EndOfMedia;
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

QtAudioPlayerPlatform::QtAudioPlayerPlatform(QObject* parent) : QtAudioPlayerPlatform(OutputChoice(), parent) {}

QtAudioPlayerPlatform::QtAudioPlayerPlatform(OutputChoice output, QObject* parent)
    : AudioPlayerPlatform(parent),
      outputChoice_(std::move(output)),
      output_(std::make_unique<QAudioOutput>()),
      player_(std::make_unique<QMediaPlayer>()) {
    player_->setAudioOutput(output_.get());
    connect(player_.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { Q_EMIT positionChanged(std::chrono::milliseconds(ms)); });
    connect(player_.get(), &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // A zero duration means it is not known, so it is not passed on.
        if (ms > 0) Q_EMIT durationChanged(std::chrono::milliseconds(ms));
    });
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, [this] { publishState(); });
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) publishState();
    });
}

// The lambda keeps a bare pointer and reads the setting anew at each load, so `settings` must
// outlive the player.
std::unique_ptr<QtAudioPlayerPlatform> QtAudioPlayerPlatform::onChosenOutput(SettingsService& settings) {
    SettingsService* store = &settings;
    return std::make_unique<QtAudioPlayerPlatform>([store] { return store->getAudioOutputDeviceId(); });
}

QtAudioPlayerPlatform::~QtAudioPlayerPlatform() {
    // Comes before stop(), whose state change would otherwise call back into an object being
    // destroyed.
    player_->disconnect(this);
    player_->stop();
}

void QtAudioPlayerPlatform::publishState() {
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    // The end shows both as a stopped state and as a media status: it is reported once.
    const bool completed = !playing && player_->mediaStatus() == QMediaPlayer::EndOfMedia && !endReported_;
    if (completed) endReported_ = true;
    if (playing) endReported_ = false;
    Q_EMIT playerStateChanged(playing, completed);
}

QCoro::Task<void> QtAudioPlayerPlatform::applyOutput() {
    if (!outputChoice_) co_return;
    std::optional<QString> id;
    try {
        id = co_await outputChoice_();
    } catch (...) {
        // A setting that cannot be read must not prevent playback; the default output is used.
        id.reset();
    }
    // Stays in place when no id is stored or when the stored device is not among the present ones.
    QAudioDevice chosen = QMediaDevices::defaultAudioOutput();
    if (id && !id->isEmpty())
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            if (QString::fromUtf8(device.id()) == *id) chosen = device;
    if (output_->device() == chosen) co_return;
    // Switching the output of a pipeline that still holds the previous file waits for that
    // pipeline to flow, and a stopped one never does: the player hung. Without a file the
    // output is swapped at once; the caller loads the next file right after.
    player_->setSource(QUrl());
    output_->setDevice(chosen);
}

QCoro::Task<void> QtAudioPlayerPlatform::load(QString path) {
    // Cleared first, so that after a failed load play() throws instead of starting whatever the
    // player holds.
    loaded_ = false;
    endReported_ = false;
    player_->stop();
    co_await applyOutput();
    const QUrl address(path);
    // Only these two schemes count as addresses; the drive letter of a Windows path can parse as a
    // scheme too, and such a path must go through fromLocalFile.
    const bool remote = address.scheme() == QStringLiteral("http") || address.scheme() == QStringLiteral("https");
    player_->setSource(remote ? address : QUrl::fromLocalFile(path));
    // A status change may be a mere step such as loading, so the status is tested again after each
    // one. The timeout starts afresh with each wait and limits the gap between changes, not the
    // whole load.
    while (!isReady(player_->mediaStatus())) {
        if (player_->mediaStatus() == QMediaPlayer::InvalidMedia || player_->error() != QMediaPlayer::NoError)
            fail(player_->errorString().isEmpty() ? QStringLiteral("The file cannot be played") : player_->errorString());
        const auto changed = co_await SignalWait(player_.get(), &QMediaPlayer::mediaStatusChanged,
                                            std::chrono::milliseconds(loadTimeoutMs));
        if (!changed) fail(QStringLiteral("Loading the file timed out"));
    }
    loaded_ = true;
    // Sent again once ready, so a listener has this file's duration when load() ends; it may get
    // the same value twice.
    if (player_->duration() > 0) Q_EMIT durationChanged(std::chrono::milliseconds(player_->duration()));
}

QCoro::Task<void> QtAudioPlayerPlatform::play() {
    if (!loaded_) fail(QStringLiteral("No audio file is loaded"));
    player_->play();
    // Catches only an error already set when play() returns.
    if (player_->error() != QMediaPlayer::NoError) fail(player_->errorString());
    co_return;
}

QCoro::Task<void> QtAudioPlayerPlatform::pause() {
    player_->pause();
    co_return;
}

QCoro::Task<void> QtAudioPlayerPlatform::stop() {
    player_->stop();
    co_return;
}

QCoro::Task<void> QtAudioPlayerPlatform::seek(std::chrono::milliseconds position) {
    player_->setPosition(position.count());
    co_return;
}

}  // namespace quillora
