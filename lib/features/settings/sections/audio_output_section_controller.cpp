/*
 * Lists audio outputs for a drop-down, turns raw device labels into display texts and icon names,
 * and hands the user's pick to the settings. The injected lister fills the device list
 * asynchronously, while the current choice is read from the settings state on demand. Row 0 stands
 * for the system default, so device i sits in row i + 1, and the list, the index and the choice by
 * row must all keep that offset. One changed() signal covers a new list, a settings change and a
 * language change.
 */
#include "features/settings/sections/audio_output_section_controller.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QRegularExpression>

#include "core/utils/exception_text.h"
#include "features/settings/controllers/settings_controller.h"
#include "features/settings/sections/audio_device_store.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {


enum class Kind { speaker, earpiece, bluetooth, headphones, hdmi, other };

// The first match wins, so the order decides mixed labels: "Bluetooth Speaker" is a speaker, while
// "Bluetooth Headset" is bluetooth because that test comes before "headset".
Kind kindOf(const QString& label) {
    const QString l = label.toLower();
    if (l.contains(QStringLiteral("speakerphone")) || l.contains(QStringLiteral("speaker"))) return Kind::speaker;
    if (l.contains(QStringLiteral("earpiece"))) return Kind::earpiece;
    if (l.contains(QStringLiteral("bluetooth")) || l.contains(QStringLiteral("bt"))) return Kind::bluetooth;
    if (l.contains(QStringLiteral("wired")) || l.contains(QStringLiteral("headset")) ||
        l.contains(QStringLiteral("headphone")))
        return Kind::headphones;
    if (l.contains(QStringLiteral("hdmi"))) return Kind::hdmi;
    return Kind::other;
}

}  // namespace

AudioOutputSectionController::AudioOutputSectionController(DeviceLister lister, SettingsController& settings,
                                                           L10nScope& l10n, QObject* parent)
    : QObject(parent), lister_(std::move(lister)), settings_(settings), l10n_(l10n) {
    connect(&settings_, &SettingsController::stateChanged, this, &AudioOutputSectionController::changed);
    connect(&l10n_, &L10nScope::languageChanged, this, &AudioOutputSectionController::changed);
    // The load runs at once up to its first real suspension, so its first changed() is emitted
    // while the object is still being constructed.
    loadDevices();
}

// Ends the guard so that a load still waiting for its lister stops before it touches members.
AudioOutputSectionController::~AudioOutputSectionController() { guard_.end(); }

// Nothing is awaited here; it is a coroutine only to fit DeviceLister.
QCoro::Task<QList<AudioInputDevice>> AudioOutputSectionController::systemOutputs() {
    QList<AudioInputDevice> list;
    for (const QAudioDevice& d : QMediaDevices::audioOutputs())
        list.append(AudioInputDevice{QString::fromUtf8(d.id()), d.description()});
    co_return list;
}

// Bluetooth and HDMI labels keep the device's name behind one uniform prefix: "BT: Car Kit" loses
// "BT: " and becomes "Bluetooth: Car Kit". remove() edits in place, hence the copy of the label.
QString AudioOutputSectionController::localizeDeviceLabel(const QString& label, const L10n& texts) {
    static const QRegularExpression bluetooth(QStringLiteral("(?:bluetooth|bt)\\s*:?\\s*"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hdmi(QStringLiteral("hdmi\\s*:?\\s*"), QRegularExpression::CaseInsensitiveOption);
    switch (kindOf(label)) {
    case Kind::speaker: return texts.audioOutputSpeaker();
    case Kind::earpiece: return texts.audioOutputEarpiece();
    case Kind::bluetooth: return QStringLiteral("Bluetooth: ") + QString(label).remove(bluetooth);
    case Kind::headphones: return texts.audioOutputHeadphones();
    case Kind::hdmi: return QStringLiteral("HDMI: ") + QString(label).remove(hdmi);
    case Kind::other: return label;
    }
    return label;
}

QString AudioOutputSectionController::iconForDevice(const QString& label) {
    switch (kindOf(label)) {
    case Kind::earpiece: return QStringLiteral("phone_in_talk");
    case Kind::bluetooth: return QStringLiteral("bluetooth_audio");
    case Kind::headphones: return QStringLiteral("headphones");
    case Kind::hdmi: return QStringLiteral("tv");
    default: return QStringLiteral("speaker");
    }
}

QVariantList AudioOutputSectionController::deviceEntries() const {
    QVariantList rows{QVariantMap{{QStringLiteral("id"), QString()},
                                  {QStringLiteral("label"), l10n_.current().audioOutputSystemDefault()},
                                  {QStringLiteral("icon"), QStringLiteral("settings")}}};
    for (const AudioInputDevice& d : devices_)
        rows.append(QVariantMap{{QStringLiteral("id"), d.id},
                                {QStringLiteral("label"), localizeDeviceLabel(d.label, l10n_.current())},
                                {QStringLiteral("icon"), iconForDevice(d.label)}});
    return rows;
}

// A stored device that is not in the list, as before the first load ends, gives row 0.
int AudioOutputSectionController::currentIndex() const {
    const std::optional<QString>& id = settings_.state().audioOutputDeviceId;
    if (!id) return 0;
    for (int i = 0; i < devices_.size(); ++i)
        if (devices_.at(i).id == *id) return i + 1;
    return 0;
}

// Uses the stored label, so the text does not depend on the device list being loaded.
QString AudioOutputSectionController::spokenValue() const {
    const std::optional<QString>& label = settings_.state().audioOutputDeviceLabel;
    return label ? *label : l10n_.current().audioOutputSystemDefault();
}

void AudioOutputSectionController::loadDevices() {
    // Dropping a QCoro task does not cancel it; the coroutine runs on by itself.
    auto task = runLoadDevices();
    Q_UNUSED(task);
}

QCoro::Task<void> AudioOutputSectionController::runLoadDevices() {
    // Taken before the await, since the controller may be destroyed while the lister is working.
    const LifeToken alive = guard_.token();
    loading_ = true;
    emit changed();
    QList<AudioInputDevice> devices;
    try {
        if (lister_) devices = co_await lister_();
    } catch (...) {
        // A failed listing ends like an empty one: loading stops and only the system default row
        // remains.
        devices.clear();
    }
    if (!alive) co_return;
    devices_ = devices;
    loading_ = false;
    emit changed();
}

void AudioOutputSectionController::chooseIndex(int index) {
    std::optional<QString> id, label;
    if (index > 0 && index <= devices_.size()) {
        // The device's own label, not the shortened one.
        id = devices_.at(index - 1).id;
        label = devices_.at(index - 1).label;
    } else if (index != 0) {
        // Rows outside the list store nothing. Row 0 passes with both values unset, which selects
        // the system default.
        return;
    }
    auto storing = storeAudioDevice(settings_, &SettingsController::setAudioOutputDevice, id, label);
    Q_UNUSED(storing);
}

}  // namespace quillora
