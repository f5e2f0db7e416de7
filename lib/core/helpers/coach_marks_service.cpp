/*
 * Keeps the seen state of hints in one preferences store shared by all callers, created on first
 * use unless setPreferences supplied one earlier.
 */
#include "core/helpers/coach_marks_service.h"

#include "core/services/settings/file_preferences_store.h"

namespace quillora {

void CoachMarksService::setPreferences(std::shared_ptr<PreferencesStore> preferences) {
    preferences_ = std::move(preferences);
}

// After setPreferences with a null pointer, the next call creates a new file store.
PreferencesStore& CoachMarksService::preferences() {
    if (!preferences_) preferences_ = std::make_shared<FilePreferencesStore>();
    return *preferences_;
}

QCoro::Task<bool> CoachMarksService::hasBeenShown(QString id) {
    co_return preferences().getBool(keyFor(id)).value_or(false);
}

// Simply the opposite of hasBeenShown; reading does not mark the hint, so the caller must call
// markAsShown.
QCoro::Task<bool> CoachMarksService::shouldShow(QString id) {
    const bool shown = co_await hasBeenShown(id);
    co_return !shown;
}

QCoro::Task<void> CoachMarksService::markAsShown(QString id) {
    preferences().setBool(keyFor(id), true);
    co_return;
}

}  // namespace quillora
