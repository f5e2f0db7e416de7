#pragma once

#include <QQuickView>
#include <QString>
#include <functional>

#include "app/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "support/test_database.h"

namespace quillora::test {

// The application's own container, started over a test database, with the route table
// and the window chain around the home screen, as a start of the application shows them.
struct AppWindowRig {
    // Runs the start-up steps, then `beforeShow`, and shows the home chain at `size`; the
    // first failure, or empty.
    QString start(QSize size, const std::function<void()>& beforeShow = {});
    // The window before the container's services go.
    void stop();

    TestDatabase database;
    ProviderContainer container;
    L10nScope l10n{QStringLiteral("en")};
    Navigator navigator;
    ModelRejectedListenerController rejections;
    QQuickView view;

    AppWindowRig();
};

}  // namespace quillora::test
