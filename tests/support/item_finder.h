#pragma once

#include <QQuickItem>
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

}  // namespace quillora::test
