/*
 * Derives translucent colours from a given one and registers the theme with QML once per process.
 */
#include "core/theme/app_theme.h"

#include <algorithm>

namespace quillora {

AppTheme::Shadow AppTheme::glowShadow(const QColor& color, double spread) {
    QColor c = color;
    c.setAlphaF(0.4f);
    return {c, 30.0, spread};
}

QColor AppTheme::alpha(const QColor& color, double alpha) {
    QColor c = color;
    // The clamp keeps the value in the range Qt accepts: 1.5 gives an opaque colour, -0.2 a fully
    // transparent one.
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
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
