#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

namespace quillora::test {

// The first item named `objectName` in the visual tree below `root` (root included).
// Unlike findChild it also finds a list's delegates, which have no QObject parent.
inline QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
    if (!root) return nullptr;
    if (root->objectName() == objectName) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, objectName)) return found;
    return nullptr;
}

// The same, among the items drawn: a hidden item and all below it are passed over.
inline QQuickItem* findDrawnItem(QQuickItem* root, const QString& objectName) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == objectName) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findDrawnItem(child, objectName)) return found;
    return nullptr;
}

// Whether a person sees the item where a click at its middle would go: that middle lies
// inside its window and inside every clipping item around it. A row scrolled out of its
// list is drawn, and found by findDrawnItem, but nowhere to be seen.
inline bool isInSight(QQuickItem* item) {
    if (!item || !item->window()) return false;
    const QPointF middle = item->mapRectToScene(item->boundingRect()).center();
    if (!QRectF(QPointF(0, 0), QSizeF(item->window()->size())).contains(middle)) return false;
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->clip() && !up->mapRectToScene(up->boundingRect()).contains(middle)) return false;
    return true;
}

}  // namespace quillora::test
