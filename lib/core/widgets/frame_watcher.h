#pragma once

#include <QQuickItem>
#include <atomic>
#include <memory>

namespace quillora {

// Says when the window has drawn a frame that shows what this item stands beside: the
// first frame swapped after a scene-graph sync that found the watcher active. A swap that
// merely arrives after `active` turned true can belong to a frame synchronised before,
// which showed none of it; the render thread's swap is only trusted after such a sync.
class FrameWatcher : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool drawn READ isDrawn NOTIFY drawnChanged)

public:
    explicit FrameWatcher(QQuickItem* parent = nullptr);
    ~FrameWatcher() override;

    bool isActive() const { return active_; }
    void setActive(bool active);
    // Once true it stays true: the watcher reports one frame.
    bool isDrawn() const { return drawn_; }

signals:
    void activeChanged();
    void drawnChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Shared with the render thread's handlers, which may still run while the item goes.
    struct Stage {
        enum : int { idle, waitingForSync, waitingForSwap, swapped };
        std::atomic<int> value{idle};
        FrameWatcher* item = nullptr;  // read and cleared on the GUI thread only
    };

    void watch(QQuickWindow* window);
    void arm();
    void report();

    std::shared_ptr<Stage> stage_;
    QMetaObject::Connection swapped_;
    bool active_ = false;
    bool drawn_ = false;
};

}  // namespace quillora
