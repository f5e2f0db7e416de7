#pragma once

#include "core/utils/life_guard.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_input_device.h"

namespace quillora {

class L10n;
class L10nScope;
class SettingsController;

// The speaker choice: the machine's outputs with short labels, and the stored choice.
class AudioOutputSectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // id (empty: system default), label (as shown), icon
    Q_PROPERTY(QVariantList deviceEntries READ deviceEntries NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QString spokenValue READ spokenValue NOTIFY changed)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY changed)

public:
    // An output has the same two texts as an input: id and label. May throw.
    using DeviceLister = std::function<QCoro::Task<QList<AudioInputDevice>>()>;

    AudioOutputSectionController(DeviceLister lister, SettingsController& settings, L10nScope& l10n,
                                 QObject* parent = nullptr);
    ~AudioOutputSectionController() override;

    // The system's outputs through Qt Multimedia.
    static QCoro::Task<QList<AudioInputDevice>> systemOutputs();
    static QString localizeDeviceLabel(const QString& label, const L10n& texts);
    // A Material icon name.
    static QString iconForDevice(const QString& label);

    bool loading() const { return loading_; }
    QVariantList deviceEntries() const;
    int currentIndex() const;
    QString spokenValue() const;
    bool hasDevices() const { return !devices_.isEmpty(); }

    Q_INVOKABLE void loadDevices();
    QCoro::Task<void> runLoadDevices();
    Q_INVOKABLE void chooseIndex(int index);

signals:
    void changed();

private:
    DeviceLister lister_;
    SettingsController& settings_;
    L10nScope& l10n_;
    QList<AudioInputDevice> devices_;
    bool loading_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
