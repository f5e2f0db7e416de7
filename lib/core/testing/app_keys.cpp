/*
 * Registers the fixed key names with QML once per process; the static local turns repeated calls
 * into no-ops.
 */
#include "core/testing/app_keys.h"

namespace quillora {

void AppKeys::registerQmlType() {
    static const bool registered = [] {
        qmlRegisterSingletonType<AppKeys>("Quillora", 1, 0, "AppKeys",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new AppKeys; });
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
