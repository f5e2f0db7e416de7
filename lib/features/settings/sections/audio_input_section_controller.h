#pragma once

#include "core/utils/life_guard.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_input_device.h"

namespace quillora {

class AudioRecorderService;
class L10n;
class L10nScope;
class MicrophoneLevelTestSession;
class SettingsController;

// The microphone choice and the live level test: the recorder's devices, the stored
// choice, and a meter that rises at once and falls smoothly. A generation counter drops
// the results of starts and stops that were overtaken.
class AudioInputSectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // id (empty: system default), label
    Q_PROPERTY(QVariantList deviceEntries READ deviceEntries NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QString spokenValue READ spokenValue NOTIFY changed)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool stopping READ stopping NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    // "weak", "good", "tooStrong"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString levelFigures READ levelFigures NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    AudioInputSectionController(AudioRecorderService& recorder, SettingsController& settings, L10nScope& l10n,
                                QObject* parent = nullptr);
    ~AudioInputSectionController() override;

    // A reading in dBFS on the 0..1 scale (-inf, NaN and below -60 are 0, above 0 is 1).
    static double levelOf(double dbfs);
    // The meter after a reading: up at once, down by a quarter of the gap.
    static double nextLevel(double level, double dbfs);
    static int percentOf(double level);
    static int decibelsOf(double level);
    static QString statusOf(double level);
    static QString statusTextOf(const QString& status, const L10n& l10n);
    // "50% · -30 dB"
    static QString figuresOf(double level);

    bool loading() const { return loading_; }
    QVariantList deviceEntries() const;
    int currentIndex() const;
    QString spokenValue() const;
    bool hasDevices() const { return !devices_.isEmpty(); }
    bool starting() const { return starting_; }
    bool testing() const { return testing_; }
    bool stopping() const { return stopping_; }
    bool busy() const { return starting_ || testing_ || stopping_; }
    double level() const { return level_; }
    QString status() const { return statusOf(level_); }
    QString statusText() const;
    QString levelFigures() const { return figuresOf(level_); }
    QString errorText() const { return error_.value_or(QString()); }

    Q_INVOKABLE void loadDevices();
    QCoro::Task<void> runLoadDevices();
    // By dropdown row: 0 is the system default.
    Q_INVOKABLE void chooseIndex(int index);
    Q_INVOKABLE void startTest();
    QCoro::Task<void> runStart();
    Q_INVOKABLE void stopTest();
    QCoro::Task<void> runStop(std::optional<QString> error);
    void updateLevel(double dbfs);
    // The application left the foreground: a running test stops.
    void onApplicationActive(bool active);
    // The section is gone.
    Q_INVOKABLE void release();

signals:
    void changed();

private:
    std::optional<AudioInputDevice> selectedDevice() const;
    void onStoredDeviceChanged();

    AudioRecorderService& recorder_;
    SettingsController& settings_;
    L10nScope& l10n_;
    QList<AudioInputDevice> devices_;
    bool loading_ = true;
    bool starting_ = false;
    bool testing_ = false;
    bool stopping_ = false;
    double level_ = 0.0;
    std::optional<QString> error_;
    int generation_ = 0;
    QPointer<MicrophoneLevelTestSession> session_;
    QList<QMetaObject::Connection> subscription_;
    std::optional<QString> storedId_;
    bool released_ = false;
    LifeGuard guard_;
};

}  // namespace quillora
