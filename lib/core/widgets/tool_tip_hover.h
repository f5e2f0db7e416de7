#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace quillora {

// When a control's hover tooltip may show: once the pointer has moved over the control,
// until it leaves. A control that comes to lie under a resting pointer (the page behind a
// closed one, a list that scrolled) counts as hovered in Qt Quick, but nobody pointed at
// it, so its tooltip stays away until the pointer moves. A press makes the tooltip give way
// to what the press opens (a menu, a dialog, a page) until the pointer leaves and comes back.
class ToolTipHover : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit ToolTipHover(QObject* parent = nullptr);

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    bool shown() const { return pointed_ && !spent_; }

signals:
    void targetChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onPressedChanged();
    void onTargetShownOrEnabled();

private:
    void update(bool pointed, bool spent);

    QPointer<QQuickItem> target_;
    bool pointed_ = false;  // the pointer moved over the target since it entered
    bool spent_ = false;    // pressed since it entered
};

}  // namespace quillora
