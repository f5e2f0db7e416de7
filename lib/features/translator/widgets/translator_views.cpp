#include "features/translator/widgets/translator_views.h"

#include <QQmlEngine>
#include <QUrl>

namespace quillora {

namespace {
struct View {
    const char* name;
    const char* file;
};
constexpr View kViews[] = {
    {"TranslatorSidePanel", "translator_side_panel.qml"},
    {"TranslatorPairPicker", "translator_pair_picker.qml"},
    {"TranslatorSideButton", "translator_side_button.qml"},
};
}  // namespace

void TranslatorViews::registerQmlTypes() {
    static const bool registered = [] {
        for (const View& view : kViews)
            qmlRegisterType(QUrl(QStringLiteral("qrc:/features/translator/widgets/") + QLatin1String(view.file)),
                            "Quillora", 1, 0, view.name);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
