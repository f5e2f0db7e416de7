#pragma once

#include <QObject>
#include <functional>

#include "features/note_detail/screens/note_detail_page_controller.h"

namespace quillora {

class HomeListHooks;
class ProviderContainer;
class SnackbarQueue;

// Makes the view model of one opened note page from the process's services.
class NoteDetailPageFactory {
public:
    static NoteDetailPageController* create(ProviderContainer& container, NoteDetailPageController::Route route,
                                            HomeListHooks* home, SnackbarQueue* snackbars, QObject* parent);
};

}  // namespace quillora
