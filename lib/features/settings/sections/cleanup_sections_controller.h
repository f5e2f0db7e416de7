#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/services/settings/time_of_day.h"
#include "l10n/l10n.h"

namespace quillora {

class L10nScope;
class SettingsController;

// How long recordings, trashed notes and quick notes stay, when reminders come, and the
// two minute sliders: the values as the sections show them, from the settings state,
// and each change stored through the settings controller.
class CleanupSectionsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int audioHours READ audioHours NOTIFY changed)
    Q_PROPERTY(QString audioLabel READ audioLabel NOTIFY changed)
    Q_PROPERTY(QString audioSubtitle READ audioSubtitle NOTIFY changed)
    // value, label, selected
    Q_PROPERTY(QVariantList audioPresets READ audioPresets NOTIFY changed)
    // value, label; `trashIndex` and `scratchpadIndex` are the current rows
    Q_PROPERTY(QVariantList trashEntries READ trashEntries NOTIFY changed)
    Q_PROPERTY(int trashIndex READ trashIndex NOTIFY changed)
    Q_PROPERTY(QVariantList scratchpadEntries READ scratchpadEntries NOTIFY changed)
    Q_PROPERTY(int scratchpadIndex READ scratchpadIndex NOTIFY changed)
    Q_PROPERTY(QString scratchpadValueText READ scratchpadValueText NOTIFY changed)
    Q_PROPERTY(bool remindersEnabled READ remindersEnabled NOTIFY changed)
    Q_PROPERTY(int reminderHour READ reminderHour NOTIFY changed)
    Q_PROPERTY(int reminderMinute READ reminderMinute NOTIFY changed)
    Q_PROPERTY(QString reminderTimeText READ reminderTimeText NOTIFY changed)
    Q_PROPERTY(int autoTranscribeMaxMinutes READ autoTranscribeMaxMinutes NOTIFY changed)
    Q_PROPERTY(QString autoTranscribeLimitLabel READ autoTranscribeLimitLabel NOTIFY changed)
    Q_PROPERTY(int protectMinutes READ protectMinutes NOTIFY changed)
    Q_PROPERTY(QString protectLabel READ protectLabel NOTIFY changed)

public:
    static constexpr int audioSliderMaximum = 168;
    static constexpr int audioSliderDivisions = 7;
    static constexpr int minutesSliderMaximum = 60;
    static constexpr int minutesSliderDivisions = 12;

    CleanupSectionsController(SettingsController& settings, L10nScope& l10n, QObject* parent = nullptr);

    // "Never" for 0, whole days and "d" from 24 hours, else hours and "h".
    static QString audioHoursText(int hours, const L10n& l10n);
    static QVariantList audioPresetsFor(int currentHours, const L10n& l10n);
    // The fixed entries, and the stored value in its place when it is none of them.
    static QVariantList trashEntriesFor(int currentHours, const L10n& l10n);
    static QVariantList scratchpadEntriesFor(int currentHours, const L10n& l10n);
    static QString scratchpadText(int hours, const L10n& l10n);
    // Hour and minute of two digits: "07:05".
    static QString timeText(TimeOfDay time);
    // The stored minutes and " min", or the message of 0.
    static QString minutesText(int minutes, const QString& zeroText, const LocaleFormat& format);
    // A slider position to whole units of its step.
    static int snap(double value, int step, int maximum);

    int audioHours() const;
    QString audioLabel() const;
    QString audioSubtitle() const;
    QVariantList audioPresets() const;
    QVariantList trashEntries() const;
    int trashIndex() const;
    QVariantList scratchpadEntries() const;
    int scratchpadIndex() const;
    QString scratchpadValueText() const;
    bool remindersEnabled() const;
    int reminderHour() const;
    int reminderMinute() const;
    QString reminderTimeText() const;
    int autoTranscribeMaxMinutes() const;
    QString autoTranscribeLimitLabel() const;
    int protectMinutes() const;
    QString protectLabel() const;

    // Slider moves (during the drag) and chip taps.
    Q_INVOKABLE void setAudioHours(double value);
    Q_INVOKABLE void setTrashHours(int hours);
    Q_INVOKABLE void setScratchpadHours(int hours);
    Q_INVOKABLE void setRemindersEnabled(bool on);
    Q_INVOKABLE void setReminderTime(int hour, int minute);
    Q_INVOKABLE void setAutoTranscribeMaxMinutes(double value);
    Q_INVOKABLE void setProtectMinutes(double value);

signals:
    void changed();

private:
    const L10n& texts() const;

    SettingsController& settings_;
    L10nScope& l10n_;
};

}  // namespace quillora
