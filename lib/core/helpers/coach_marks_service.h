#pragma once

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quillora {

class PreferencesStore;

// Remembers which one-time hints were seen: the boolean "coach_mark_<id>" in the
// preferences store (absent counts as not seen). Failures of the store reach the caller.
class CoachMarksService {
public:
    static inline const QString microphone = QStringLiteral("microphone");

    static QCoro::Task<bool> hasBeenShown(QString id = microphone);
    static QCoro::Task<bool> shouldShow(QString id = microphone);
    static QCoro::Task<void> markAsShown(QString id = microphone);

    static QString keyFor(const QString& id) { return QStringLiteral("coach_mark_") + id; }
    // The store used; by default the application's preferences file.
    static void setPreferences(std::shared_ptr<PreferencesStore> preferences);

private:
    static PreferencesStore& preferences();
    static inline std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace quillora
