/*
 * Makes the sync section and its passphrase dialog available to QML by registering their qrc files
 * as types.
 */
#include "features/settings/sections/sync_views.h"

#include <QQmlEngine>
#include <QUrl>

namespace quillora {

void SyncViews::registerQmlTypes() {
    // The static's initializer runs once, even with several callers, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        qmlRegisterType(QUrl(QStringLiteral("qrc:/features/settings/sections/sync_section.qml")), "Quillora", 1, 0,
                        "SyncSection");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/features/settings/sections/sync_passphrase_dialog.qml")), "Quillora", 1,
                        0, "SyncPassphraseDialog");
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
