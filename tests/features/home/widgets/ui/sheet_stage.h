#pragma once

#include <QQuickItem>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "support/qml_page_view.h"

namespace quillora::test {

// A window holding one sheet or dialog of the library on an empty page: `body` is QML
// placed inside the page's root item (which has the id `page`), e.g.
// "SynthesisResultBottomSheet { id: sheet; objectName: \"sheet\" }".
class SheetStage {
public:
    SheetStage(int width, int height, const QString& body, const QVariantMap& properties = {},
               const QString& rootProperties = {});

    QString error() const { return error_; }
    QmlPageView& page() { return *page_; }
    QQuickView& view() const { return page_->view(); }
    QQuickItem* root() const { return page_->view().rootObject(); }
    // Finds items in the overlay too, where sheets and dialogs live.
    QQuickItem* find(const QString& objectName) const;
    QObject* object(const QString& objectName) const;
    void click(QQuickItem* item);
    // Saves build/screenshots/<name>.png and answers the glyph and clipping problems seen.
    QStringList picture(const QString& name);

private:
    QTemporaryDir dir_;
    std::unique_ptr<QmlPageView> page_;
    QString error_;
};

}  // namespace quillora::test
