/*
 * Hands a fixed table of QML type names and file names, relative to one resource folder, to the
 * view registry.
 */
#include "features/translator/widgets/translator_views.h"

#include "core/widgets/qml_view_registry.h"

namespace quillora {

namespace {
constexpr QmlView kViews[] = {
    {"TranslatorSidePanel", "translator_side_panel.qml"},
    {"TranslatorPairPicker", "translator_pair_picker.qml"},
    {"TranslatorSideButton", "translator_side_button.qml"},
};
}  // namespace

void TranslatorViews::registerQmlTypes() {
    // Initialising the static runs the lambda on the first call only.
    static const bool registered = [] {
        QmlViewRegistry::registerViews(QStringLiteral("qrc:/features/translator/widgets/"), kViews);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
