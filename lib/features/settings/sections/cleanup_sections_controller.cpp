/*
 * Turns the stored retention times, reminder time and minute limits into labels, list rows and
 * indexes, and writes changes back. The getters compute their results from the current settings
 * state and language, and no copy is kept here, so a state or language change only has to emit
 * changed(). Static helpers do the formatting and take their values as arguments. Setters check or
 * snap the input and pass it to changeSetting() under the setting's name; the display follows once
 * the settings controller reports its new state.
 */
#include "features/settings/sections/cleanup_sections_controller.h"

#include <QtMath>

#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {

// The "value" key is what indexOfValue() and withCurrent() read back, so the rows must keep it.
QVariantMap entry(int value, const QString& label) {
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// Gives the first matching row, or -1 when no row holds the value.
int indexOfValue(const QVariantList& entries, int value) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).toMap().value(QStringLiteral("value")).toInt() == value) return i;
    return -1;
}

// Puts a stored value that no entry has among the entries, in its order, so that the
// drop-down says what is stored instead of a wrong choice.
QVariantList withCurrent(QVariantList entries, int current, const QString& label) {
    if (indexOfValue(entries, current) >= 0) return entries;
    // Relies on entries rising by value. With the trash rows 0, 1, 6, 12, 24, 72, 168, 720, a
    // stored 100 stops at 168 and goes in at index 6; a value above them all is appended.
    int at = 0;
    while (at < entries.size() && entries.at(at).toMap().value(QStringLiteral("value")).toInt() < current) ++at;
    entries.insert(at, entry(current, label));
    return entries;
}

}  // namespace

CleanupSectionsController::CleanupSectionsController(SettingsController& settings, L10nScope& l10n, QObject* parent)
    : QObject(parent), settings_(settings), l10n_(l10n) {
    connect(&settings_, &SettingsController::stateChanged, this, &CleanupSectionsController::changed);
    connect(&l10n_, &L10nScope::languageChanged, this, &CleanupSectionsController::changed);
}

const L10n& CleanupSectionsController::texts() const { return l10n_.current(); }

// The division drops a remainder, so 30 hours read as 1 day. Unlike the preset rows, 48 hours read
// as 2 days here.
QString CleanupSectionsController::audioHoursText(int hours, const L10n& l10n) {
    if (hours == 0) return l10n.never();
    if (hours >= 24) return l10n.formats().span(hours / 24, "day");
    return l10n.formats().span(hours, "hour");
}

QVariantList CleanupSectionsController::audioPresetsFor(int currentHours, const L10n& l10n) {
    QVariantList rows;
    for (const int value : {0, 24, 48, 72, 168}) {
        // Two days read better as 48 hours beside the day-long choice of 24.
        const QString label = value == 0 ? l10n.never()
                              : value <= 48 ? l10n.formats().span(value, "hour")
                                            : l10n.formats().span(value / 24, "day");
        QVariantMap row = entry(value, label);
        // Needs an exact match: a stored 96, which the slider can produce, leaves all five presets
        // unselected.
        row.insert(QStringLiteral("selected"), value == currentHours);
        rows.append(row);
    }
    return rows;
}

QVariantList CleanupSectionsController::trashEntriesFor(int currentHours, const L10n& l10n) {
    const QVariantList fixed{entry(0, l10n.never()),
                             entry(1, l10n.trashRetentionHours(1)),
                             entry(6, l10n.trashRetentionHours(6)),
                             entry(12, l10n.trashRetentionHours(12)),
                             entry(24, l10n.trashRetentionDays(1)),
                             entry(72, l10n.trashRetentionDays(3)),
                             entry(168, l10n.trashRetentionDays(7)),
                             entry(720, l10n.trashRetentionDays(30))};
    // Used only if the stored value has to be inserted. Whole days are named as days, so 48
    // becomes 2 days, while 36 stays 36 hours.
    const QString label = currentHours > 0 && currentHours % 24 == 0 ? l10n.trashRetentionDays(currentHours / 24)
                                                                     : l10n.trashRetentionHours(currentHours);
    return withCurrent(fixed, currentHours, label);
}

QString CleanupSectionsController::scratchpadText(int hours, const L10n& l10n) {
    return hours == 0 ? l10n.scratchpadAutoDeleteDisabled() : l10n.scratchpadAutoDeleteHours(hours);
}

// Hours are not turned into days here, so a stored 96 is inserted after 72 and labelled as 96
// hours.
QVariantList CleanupSectionsController::scratchpadEntriesFor(int currentHours, const L10n& l10n) {
    QVariantList fixed{entry(0, l10n.scratchpadAutoDeleteDisabled())};
    for (int hours : {6, 12, 24, 48, 72}) fixed.append(entry(hours, l10n.scratchpadAutoDeleteHours(hours)));
    return withCurrent(fixed, currentHours, scratchpadText(currentHours, l10n));
}

QString CleanupSectionsController::timeText(TimeOfDay time) {
    // Each number is padded with zeros to two digits in base 10.
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

QString CleanupSectionsController::minutesText(int minutes, const QString& zeroText, const LocaleFormat& format) {
    return minutes == 0 ? zeroText : format.span(minutes, "minute");
}

// Rounds to the nearest step, then clamps to 0..maximum. With step 24, 59 / 24 is about 2.46 and
// gives 48, while 60 / 24 is 2.5 and rounds up to 72.
int CleanupSectionsController::snap(double value, int step, int maximum) {
    const int snapped = qRound(value / step) * step;
    return qBound(0, snapped, maximum);
}

int CleanupSectionsController::audioHours() const { return settings_.state().autoDeleteAudioHours; }
QString CleanupSectionsController::audioLabel() const { return audioHoursText(audioHours(), texts()); }
// Integer division passes whole days: 36 hours count as 1, and anything below 24 as 0.
QString CleanupSectionsController::audioSubtitle() const { return texts().autoDeleteAudioSubtitle(audioHours() / 24); }
QVariantList CleanupSectionsController::audioPresets() const { return audioPresetsFor(audioHours(), texts()); }
QVariantList CleanupSectionsController::trashEntries() const {
    return trashEntriesFor(settings_.state().trashRetentionHours, texts());
}
// Searches the same rows that trashEntries() returns, including an inserted one, so the index fits
// the list shown and a stored value is always found.
int CleanupSectionsController::trashIndex() const {
    return indexOfValue(trashEntries(), settings_.state().trashRetentionHours);
}
QVariantList CleanupSectionsController::scratchpadEntries() const {
    return scratchpadEntriesFor(settings_.state().scratchpadAutoDeleteHours, texts());
}
// Builds its rows from the same state as scratchpadEntries(), so both agree on where an inserted
// value sits.
int CleanupSectionsController::scratchpadIndex() const {
    return indexOfValue(scratchpadEntries(), settings_.state().scratchpadAutoDeleteHours);
}
QString CleanupSectionsController::scratchpadValueText() const {
    return scratchpadText(settings_.state().scratchpadAutoDeleteHours, texts());
}
bool CleanupSectionsController::remindersEnabled() const { return settings_.state().taskRemindersEnabled; }
int CleanupSectionsController::reminderHour() const { return settings_.state().taskReminderTime.hour; }
int CleanupSectionsController::reminderMinute() const { return settings_.state().taskReminderTime.minute; }
QString CleanupSectionsController::reminderTimeText() const { return timeText(settings_.state().taskReminderTime); }
int CleanupSectionsController::autoTranscribeMaxMinutes() const { return settings_.state().autoTranscribeMaxMinutes; }
QString CleanupSectionsController::autoTranscribeLimitLabel() const {
    return minutesText(autoTranscribeMaxMinutes(), texts().noLimit(), texts().formats());
}
int CleanupSectionsController::protectMinutes() const { return settings_.state().autoDeleteProtectMinutes; }
QString CleanupSectionsController::protectLabel() const { return minutesText(protectMinutes(), texts().noProtection(), texts().formats()); }

void CleanupSectionsController::setAudioHours(double value) {
    // The step is 168 / 7 = 24 hours. The presets are multiples of 24 up to 168, so a tapped one
    // passes through snap() unchanged.
    const int hours = snap(value, audioSliderMaximum / audioSliderDivisions, audioSliderMaximum);
    if (hours == audioHours()) return;  // a drag reports every pixel; store only new stops
    settings_.changeSetting(QStringLiteral("autoDeleteAudioHours"), hours);
}

void CleanupSectionsController::setTrashHours(int hours) {
    // Zero is allowed and means never. There is no upper limit, and a value outside the fixed rows
    // gets a row of its own through withCurrent().
    if (hours < 0) return;
    settings_.changeSetting(QStringLiteral("trashRetentionHours"), hours);
}

void CleanupSectionsController::setScratchpadHours(int hours) {
    // Zero is allowed and stands for auto-delete being disabled.
    if (hours < 0) return;
    settings_.changeSetting(QStringLiteral("scratchpadAutoDeleteHours"), hours);
}

void CleanupSectionsController::setRemindersEnabled(bool on) {
    settings_.changeSetting(QStringLiteral("taskRemindersEnabled"), on);
}

void CleanupSectionsController::setReminderTime(int hour, int minute) {
    // A time outside 00:00 to 23:59 is dropped whole, not clamped, and the stored time stays.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
    // Hour and minute go in one map, so a single change sets both.
    settings_.changeSetting(QStringLiteral("taskReminderTime"),
                            QVariantMap{{QStringLiteral("hour"), hour}, {QStringLiteral("minute"), minute}});
}

void CleanupSectionsController::setAutoTranscribeMaxMinutes(double value) {
    // The step is 60 / 12 = 5 minutes: 22 becomes 20, and a position below 2.5 becomes 0, which is
    // shown as no limit.
    const int minutes = snap(value, minutesSliderMaximum / minutesSliderDivisions, minutesSliderMaximum);
    if (minutes == autoTranscribeMaxMinutes()) return;
    settings_.changeSetting(QStringLiteral("autoTranscribeMaxMinutes"), minutes);
}

void CleanupSectionsController::setProtectMinutes(double value) {
    const int minutes = snap(value, minutesSliderMaximum / minutesSliderDivisions, minutesSliderMaximum);
    // Drag positions that snap to the stored value are not written again. Here 0 is shown as no
    // protection.
    if (minutes == protectMinutes()) return;
    settings_.changeSetting(QStringLiteral("autoDeleteProtectMinutes"), minutes);
}

}  // namespace quillora
