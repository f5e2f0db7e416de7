#include "core/widgets/frame_watcher.h"

#include <QQuickWindow>

namespace quillora {

FrameWatcher::FrameWatcher(QQuickItem* parent) : QQuickItem(parent), stage_(std::make_shared<Stage>()) {
    stage_->item = this;
    // Without contents the scene graph never asks this item for a node, and so never
    // tells it that a sync has seen it.
    setFlag(ItemHasContents);
}

FrameWatcher::~FrameWatcher() {
    stage_->item = nullptr;
    QObject::disconnect(swapped_);
}

void FrameWatcher::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    emit activeChanged();
    if (active_) {
        arm();
    } else {
        // Turned off before a sync saw it: no frame of it is coming.
        int expected = Stage::waitingForSync;
        stage_->value.compare_exchange_strong(expected, Stage::idle);
    }
}

void FrameWatcher::arm() {
    if (drawn_ || !active_ || !window()) return;
    int expected = Stage::idle;
    if (stage_->value.compare_exchange_strong(expected, Stage::waitingForSync)) update();
}

QSGNode* FrameWatcher::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
    // On the render thread while the GUI thread waits: this frame holds the scene as the
    // GUI thread left it, with the watcher active.
    int expected = Stage::waitingForSync;
    stage_->value.compare_exchange_strong(expected, Stage::waitingForSwap);
    return node;
}

void FrameWatcher::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) watch(value.window);
}

void FrameWatcher::watch(QQuickWindow* window) {
    QObject::disconnect(swapped_);
    // A frame of another window says nothing; start over in the new one.
    int expected = Stage::waitingForSwap;
    stage_->value.compare_exchange_strong(expected, Stage::idle);
    expected = Stage::waitingForSync;
    stage_->value.compare_exchange_strong(expected, Stage::idle);
    if (!window) return;
    const std::shared_ptr<Stage> stage = stage_;
    swapped_ = connect(
        window, &QQuickWindow::frameSwapped, window,
        [stage, window] {
            int synced = Stage::waitingForSwap;
            if (!stage->value.compare_exchange_strong(synced, Stage::swapped)) return;
            QMetaObject::invokeMethod(
                window, [stage] { if (stage->item) stage->item->report(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    arm();
}

void FrameWatcher::report() {
    if (drawn_) return;
    drawn_ = true;
    QObject::disconnect(swapped_);
    emit drawnChanged();
}

}  // namespace quillora
