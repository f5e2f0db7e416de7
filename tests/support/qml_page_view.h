#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include "l10n/l10n_scope.h"

namespace quillora::test {

// A window showing one QML page of the library, as the application's engine would: the
// app's QML types, qrc:/ imports and the `l10n` texts in English.
class QmlPageView {
public:
    QmlPageView(int width, int height);

    // Loads and shows `url` with its required properties; the first error, or empty.
    QString show(const QUrl& url, const QVariantMap& properties);
    QQuickView& view() { return view_; }
    // The page's language; switching it changes the page's texts at once.
    L10nScope& l10n() { return scope_; }
    // The item of that objectName, or null.
    QQuickItem* item(const QString& objectName) const;
    void click(QQuickItem* target);

private:
    L10nScope scope_{QStringLiteral("en")};
    QQuickView view_;
};

}  // namespace quillora::test
