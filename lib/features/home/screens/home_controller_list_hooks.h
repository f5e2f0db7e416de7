/*
 * Adapts the home controller to the hook interface the note page calls: each override passes its
 * call straight on and adds no state.
 */
#pragma once

#include "features/home/screens/home_controller.h"
#include "features/note_detail/screens/home_list_hooks.h"

namespace quillora {

// The note page's requests, answered by the home screen's controller.
class HomeControllerListHooks : public HomeListHooks {
public:
    explicit HomeControllerListHooks(HomeController& home) : home_(home) {}
    void addTranscribingNote(const QString& noteId) override { home_.addTranscribingNote(noteId); }
    QCoro::Task<void> refreshTaskHighlights() override { return home_.refreshTaskHighlights(); }
    QCoro::Task<AutoTranscribeResult> autoTranscribeIfEnabled(VoiceNote note) override {
        return home_.autoTranscribeIfEnabled(std::move(note));
    }

private:
    // Not owned: the controller must outlive this object, since a reference cannot be checked for
    // null.
    HomeController& home_;
};

}  // namespace quillora
