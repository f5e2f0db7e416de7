#pragma once

#include <QObject>
#include <functional>

#include "features/notes/screens/note_detail_page_controller.h"

namespace quillora {

class HomeListHooks;
class ProviderContainer;

// Makes the view model of one opened note page from the process's services.
class NoteDetailPageFactory {
public:
    static NoteDetailPageController* create(ProviderContainer& container, NoteDetailPageController::Route route,
                                            HomeListHooks* home, std::function<L10n()> l10n, QObject* parent);
};

}  // namespace quillora
