#include "core/widgets/shared_widgets.h"

#include <QQmlEngine>
#include <QUrl>

#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snackbar_queue.h"

namespace quillora {

namespace {
// The QML name of each shared view and its file below qrc:/core/widgets/.
struct SharedView {
    const char* name;
    const char* file;
};
constexpr SharedView kViews[] = {
    {"Icon", "icon.qml"},
    {"EmojiText", "emoji_text.qml"},
    {"IconButton", "icon_button.qml"},
    {"PageHeader", "page_header.qml"},
    {"SectionHeader", "section_header.qml"},
    {"ListTile", "list_tile.qml"},
    {"SwitchTile", "switch_tile.qml"},
    {"TagChip", "tag_chip.qml"},
    {"ProjectChip", "project_chip.qml"},
    {"EmptyState", "empty_state.qml"},
    {"LoadingState", "loading_state.qml"},
    {"ErrorState", "error_state.qml"},
    {"BottomSheet", "bottom_sheet.qml"},
    {"ConfirmDialog", "confirm_dialog.qml"},
    {"TextInputDialog", "text_input_dialog.qml"},
    {"SnackbarHost", "snackbar_host.qml"},
};
}  // namespace

void SharedWidgets::registerQmlTypes() {
    static const bool registered = [] {
        AppTheme::registerQmlType();
        AppKeys::registerQmlType();
        qmlRegisterUncreatableType<SnackbarQueue>("Quillora", 1, 0, "SnackbarQueue",
                                                  QStringLiteral("the window's message bar is made in C++"));
        for (const SharedView& view : kViews)
            qmlRegisterType(QUrl(QStringLiteral("qrc:/core/widgets/") + QLatin1String(view.file)), "Quillora", 1, 0,
                            view.name);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
