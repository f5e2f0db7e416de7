/*
 * Offers the choice of microphone and runs a level test whose readings drive a meter. startTest()
 * opens a session on the recorder, its amplitude signal feeds updateLevel(), and the test ends
 * through stopTest(), a device change, the application losing its active state, the recorder
 * itself or release(). Starting and stopping wait on the recorder, so each start, effective stop
 * and release raises generation_, and a coroutine or handler holding an older number leaves the
 * state alone. After release() the controller starts no new test.
 */
#include "features/settings/sections/audio_input_section_controller.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/services/audio/audio_recorder_service.h"
#include "core/services/audio/microphone_level_test_session.h"
#include "core/utils/exception_text.h"
#include "features/settings/controllers/settings_controller.h"
#include "features/settings/sections/audio_device_store.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {

// A free function that touches only the recorder, so it can finish after the controller is gone.
// Errors are swallowed because nobody is left to show them to.
QCoro::Task<void> stopQuietly(AudioRecorderService& recorder) {
    try {
        co_await recorder.stopMicrophoneLevelTest();
    } catch (...) {
    }
}
}

AudioInputSectionController::AudioInputSectionController(AudioRecorderService& recorder, SettingsController& settings,
                                                         L10nScope& l10n, QObject* parent)
    : QObject(parent), recorder_(recorder), settings_(settings), l10n_(l10n) {
    // Kept as a copy so that onStoredDeviceChanged() can tell a new device from a change to some
    // other setting.
    storedId_ = settings_.state().audioInputDeviceId;
    connect(&settings_, &SettingsController::stateChanged, this, &AudioInputSectionController::onStoredDeviceChanged);
    connect(&l10n_, &L10nScope::languageChanged, this, &AudioInputSectionController::changed);
    // The cast gives null when the application object is not a QGuiApplication; the test is then
    // not tied to the application state.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { onApplicationActive(state == Qt::ApplicationActive); });
    loadDevices();
}

AudioInputSectionController::~AudioInputSectionController() {
    // release() comes first, as it still uses the members and starts the recorder's stop; ending
    // the guard then turns away coroutines that resume later.
    release();
    guard_.end();
}

// Maps -60..0 dB to 0..1, so -30 gives 0.5. NaN and infinities count as silence and must be caught
// before the clamp, which would let NaN through and turn positive infinity into full level.
double AudioInputSectionController::levelOf(double dbfs) {
    if (std::isnan(dbfs) || std::isinf(dbfs)) dbfs = -60.0;
    dbfs = std::clamp(dbfs, -60.0, 0.0);
    return (dbfs + 60.0) / 60.0;
}

// The meter rises at once and falls gradually, a quarter of the distance per reading: from 0.8,
// silence gives 0.6 and then 0.45.
double AudioInputSectionController::nextLevel(double level, double dbfs) {
    const double x = levelOf(dbfs);
    const double next = x > level ? x : 0.75 * level + 0.25 * x;
    return std::clamp(next, 0.0, 1.0);
}

int AudioInputSectionController::percentOf(double level) { return static_cast<int>(std::lround(level * 100.0)); }
// The inverse of levelOf() with rounding: 0.5 gives -30.
int AudioInputSectionController::decibelsOf(double level) { return static_cast<int>(std::lround(level * 60.0 - 60.0)); }

// On the decibel scale the limits lie at -39 and -9 dB; the limits themselves count as good.
QString AudioInputSectionController::statusOf(double level) {
    if (level < 0.35) return QStringLiteral("weak");
    if (level > 0.85) return QStringLiteral("tooStrong");
    return QStringLiteral("good");
}

QString AudioInputSectionController::statusTextOf(const QString& status, const L10n& t) {
    if (status == QStringLiteral("weak")) return t.microphoneLevelStatusWeak();
    if (status == QStringLiteral("tooStrong")) return t.microphoneLevelStatusTooStrong();
    return t.microphoneLevelStatusGood();
}

QString AudioInputSectionController::figuresOf(double level) {
    return QString::number(percentOf(level)) + QStringLiteral("% · ") + QString::number(decibelsOf(level)) +
           QStringLiteral(" dB");
}

QString AudioInputSectionController::statusText() const { return statusTextOf(status(), l10n_.current()); }

QVariantList AudioInputSectionController::deviceEntries() const {
    // The system default takes row 0, so device i sits in row i + 1. currentIndex() and
    // chooseIndex() rely on this shift.
    QVariantList rows{QVariantMap{{QStringLiteral("id"), QString()},
                                  {QStringLiteral("label"), l10n_.current().audioInputSystemDefault()}}};
    for (const AudioInputDevice& d : devices_)
        rows.append(QVariantMap{{QStringLiteral("id"), d.id}, {QStringLiteral("label"), d.label}});
    return rows;
}

// A stored device that is not in the list, for example an unplugged one, shows as row 0 while its
// id stays stored.
int AudioInputSectionController::currentIndex() const {
    if (!storedId_) return 0;
    for (int i = 0; i < devices_.size(); ++i)
        if (devices_.at(i).id == *storedId_) return i + 1;
    return 0;
}

// Uses the stored label rather than the list, so the device is named even while it is not listed.
QString AudioInputSectionController::spokenValue() const {
    const std::optional<QString>& label = settings_.state().audioInputDeviceLabel;
    return label ? *label : l10n_.current().audioInputSystemDefault();
}

std::optional<AudioInputDevice> AudioInputSectionController::selectedDevice() const {
    if (!storedId_) return std::nullopt;
    for (const AudioInputDevice& d : devices_)
        if (d.id == *storedId_) return d;
    return std::nullopt;
}

void AudioInputSectionController::onStoredDeviceChanged() {
    const std::optional<QString> id = settings_.state().audioInputDeviceId;
    if (id != storedId_) {
        storedId_ = id;
        // The running session was started with the former device, so its readings would no longer
        // match the choice.
        if (starting_ || testing_) {
            auto stop = runStop(std::nullopt);
            Q_UNUSED(stop);
        }
    }
    emit changed();
}

void AudioInputSectionController::loadDevices() {
    if (busy()) return;
    auto task = runLoadDevices();
    Q_UNUSED(task);
}

QCoro::Task<void> AudioInputSectionController::runLoadDevices() {
    const LifeToken alive = guard_.token();
    loading_ = true;
    emit changed();
    QList<AudioInputDevice> devices;
    try {
        devices = co_await recorder_.listDevices();
    } catch (...) {
        // A failed listing is treated like an empty one: only the system default row remains.
        devices.clear();
    }
    if (!alive || released_) co_return;
    devices_ = devices;
    loading_ = false;
    emit changed();
}

void AudioInputSectionController::chooseIndex(int index) {
    if (busy()) return;
    std::optional<QString> id, label;
    // Row 1 is devices_[0]. Row 0 leaves both values empty, which stores the system default, and
    // any other row outside the list is ignored.
    if (index > 0 && index <= devices_.size()) {
        id = devices_.at(index - 1).id;
        label = devices_.at(index - 1).label;
    } else if (index != 0) {
        return;
    }
    auto storing = storeAudioDevice(settings_, &SettingsController::setAudioInputDevice, id, label);
    Q_UNUSED(storing);
}

void AudioInputSectionController::startTest() {
    if (busy()) return;
    auto task = runStart();
    Q_UNUSED(task);
}

QCoro::Task<void> AudioInputSectionController::runStart() {
    if (busy() || released_) co_return;
    const LifeToken alive = guard_.token();
    const int generation = ++generation_;
    starting_ = true;
    error_.reset();
    level_ = 0.0;
    emit changed();
    try {
        MicrophoneLevelTestSession* session = co_await recorder_.startMicrophoneLevelTest(selectedDevice());
        if (!alive) co_return;
        // The test was stopped or released while the recorder was still opening it. A session that
        // arrives this late has no owner here, so it is closed again and the state is left to
        // whoever raised generation_.
        if (released_ || generation != generation_) {
            if (session) co_await recorder_.stopMicrophoneLevelTest();
            co_return;
        }
        // No session means the recorder refused; lastFailure separates a denied permission from
        // the other causes.
        if (!session) {
            starting_ = false;
            error_ = recorder_.lastFailure == RecorderFailure::permissionDenied ? l10n_.current().microphoneNotAllowed()
                                                              : l10n_.current().microphoneLevelUnavailable();
            emit changed();
            co_return;
        }
        session_ = session;
        subscription_ << connect(session, &MicrophoneLevelTestSession::amplitude, this,
                                 [this](double current, double) { updateLevel(current); });
        // The recorder ended the test (a recording started elsewhere): back to idle quietly.
        subscription_ << connect(session, &MicrophoneLevelTestSession::ended, this, [this, generation] {
            if (released_ || generation != generation_) return;
            for (const auto& c : subscription_) disconnect(c);
            subscription_.clear();
            session_.clear();
            testing_ = false;
            stopping_ = false;
            level_ = 0.0;
            emit changed();
        });
        // Destroyed without an end: the readings are gone.
        subscription_ << connect(session, &QObject::destroyed, this, [this, generation] {
            // testing_ is already false after a regular end, so the destruction that follows one
            // is not reported as an error.
            if (released_ || generation != generation_ || !testing_) return;
            // Deferred to the event loop so that the stop does not run in the middle of the
            // session's destruction. The number is compared again because another stop may have
            // come first.
            QTimer::singleShot(0, this, [this, generation] {
                if (generation != generation_) return;
                auto stop = runStop(l10n_.current().microphoneLevelUnavailable());
                Q_UNUSED(stop);
            });
        });
        starting_ = false;
        testing_ = true;
        emit changed();
    } catch (...) {
        // A failure of an outdated attempt stays silent, so it cannot overwrite the state of what
        // followed.
        if (!alive || released_ || generation != generation_) co_return;
        starting_ = false;
        testing_ = false;
        error_ = l10n_.current().microphoneLevelUnavailable();
        emit changed();
    }
}

void AudioInputSectionController::stopTest() {
    auto task = runStop(std::nullopt);
    Q_UNUSED(task);
}

QCoro::Task<void> AudioInputSectionController::runStop(std::optional<QString> error) {
    if (stopping_) co_return;
    // With nothing to stop, a given error is still shown but the recorder is not called.
    if (!starting_ && !testing_) {
        if (error) {
            error_ = error;
            emit changed();
        }
        co_return;
    }
    const LifeToken alive = guard_.token();
    // Makes a runStart() that is still waiting outdated, so it closes its session when it arrives.
    const int generation = ++generation_;
    const QList<QMetaObject::Connection> subscription = subscription_;
    subscription_.clear();
    session_.clear();
    starting_ = false;
    stopping_ = true;
    if (error) error_ = error;
    emit changed();
    std::optional<QString> pending = error;
    // Cut before the wait, so no late reading moves the meter and the session's own end is not
    // handled a second time. testing_ stays true until the recorder has answered.
    for (const auto& c : subscription) disconnect(c);
    try {
        co_await recorder_.stopMicrophoneLevelTest();
    } catch (...) {
        // The error passed in is the cause and takes precedence over a failure of the stop itself.
        if (!pending) pending = l10n_.current().microphoneLevelUnavailable();
    }
    if (!alive || released_ || generation != generation_) co_return;
    testing_ = false;
    stopping_ = false;
    level_ = 0.0;
    if (pending) error_ = pending;
    emit changed();
}

void AudioInputSectionController::updateLevel(double dbfs) {
    if (!testing_ || released_) return;
    level_ = nextLevel(level_, dbfs);
    emit changed();
}

void AudioInputSectionController::onApplicationActive(bool active) {
    // Coming back to the foreground does not restart the test.
    if (!active && (starting_ || testing_)) {
        auto stop = runStop(std::nullopt);
        Q_UNUSED(stop);
    }
}

void AudioInputSectionController::release() {
    // Callable more than once: the destructor calls it again after an earlier release.
    if (released_) return;
    released_ = true;
    ++generation_;
    for (const auto& c : subscription_) disconnect(c);
    subscription_.clear();
    // Worked out before session_ is cleared, as the session is part of the answer. A start still
    // waiting counts too, so the recorder is told to stop in that case as well.
    const bool running = starting_ || testing_ || stopping_ || session_;
    session_.clear();
    if (running) {
        auto stop = stopQuietly(recorder_);
        Q_UNUSED(stop);
    }
}

}  // namespace quillora
