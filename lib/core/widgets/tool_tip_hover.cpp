#include "core/widgets/tool_tip_hover.h"

#include <QHoverEvent>
#include <QMetaProperty>

namespace quillora {

ToolTipHover::ToolTipHover(QObject* parent) : QObject(parent) {}

void ToolTipHover::setTarget(QQuickItem* target) {
    if (target_ == target) return;
    if (target_) {
        target_->removeEventFilter(this);
        disconnect(target_, nullptr, this, nullptr);
    }
    target_ = target;
    update(false, false);
    if (target_) {
        target_->installEventFilter(this);
        connect(target_, &QQuickItem::visibleChanged, this, &ToolTipHover::onTargetShownOrEnabled);
        connect(target_, &QQuickItem::enabledChanged, this, &ToolTipHover::onTargetShownOrEnabled);
        // A button's press, by the mouse or the keyboard.
        const QMetaObject* meta = target_->metaObject();
        const int pressed = meta->indexOfProperty("pressed");
        if (pressed >= 0 && meta->property(pressed).hasNotifySignal()) {
            const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onPressedChanged()"));
            connect(target_, meta->property(pressed).notifySignal(), this, slot);
        }
    }
    emit targetChanged();
}

bool ToolTipHover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            // Qt Quick also sends hover events when the scene changed under a pointer at
            // rest, as once a frame it checks what lies under the pointer; those carry no
            // time stamp, as they come from no pointer event.
            const auto* hover = static_cast<QHoverEvent*>(event);
            if (hover->timestamp() != 0) update(true, spent_);
            break;
        }
        case QEvent::HoverLeave: update(false, false); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ToolTipHover::onPressedChanged() {
    if (target_ && target_->property("pressed").toBool()) update(pointed_, true);
}

void ToolTipHover::onTargetShownOrEnabled() {
    // A control hidden or disabled under the pointer hears no leave.
    if (target_ && (!target_->isVisible() || !target_->isEnabled())) update(false, false);
}

void ToolTipHover::update(bool pointed, bool spent) {
    const bool before = shown();
    pointed_ = pointed;
    spent_ = spent;
    if (shown() != before) emit shownChanged();
}

}  // namespace quillora
