#include "core/theme/app_theme.h"

namespace quillora {

AppTheme::Shadow AppTheme::glowShadow(const QColor& color, double spread) {
    QColor c = color;
    c.setAlphaF(0.4f);
    return {c, 30.0, spread};
}

void AppTheme::registerQmlType() {
    static const bool registered = [] {
        qmlRegisterSingletonType<AppTheme>("Quillora", 1, 0, "AppTheme",
                                           [](QQmlEngine*, QJSEngine*) -> QObject* { return new AppTheme; });
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
