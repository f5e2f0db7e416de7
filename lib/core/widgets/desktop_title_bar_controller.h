#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "core/theme/app_theme.h"

namespace quillora {

class DesktopWindow;

// The state behind the window's own title bar: the name that drags the window, and the
// minimise, maximise/restore and close buttons. Closing only hides to the tray.
class DesktopTitleBarController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString minimizeToolTip READ minimizeToolTip NOTIFY textsChanged)
    Q_PROPERTY(QString maximizeToolTip READ maximizeToolTip NOTIFY maximizeToolTipChanged)
    Q_PROPERTY(QString closeToolTip READ closeToolTip NOTIFY textsChanged)
    Q_PROPERTY(int barHeight READ barHeight CONSTANT)
    Q_PROPERTY(int buttonWidth READ buttonWidth CONSTANT)
    Q_PROPERTY(QColor closeHoverColor READ closeHoverColor CONSTANT)
public:
    explicit DesktopTitleBarController(DesktopWindow& window, QObject* parent = nullptr);
    ~DesktopTitleBarController() override;

    bool isMaximized() const { return _isMaximized; }
    QString title() const { return QStringLiteral("Quillora"); }
    QString minimizeToolTip() const { return minimizeText_; }
    QString maximizeToolTip() const { return _isMaximized ? restoreText_ : maximizeText_; }
    QString closeToolTip() const { return closeText_; }
    int barHeight() const { return AppTheme::titleBarHeight(); }
    int buttonWidth() const { return 46; }
    QColor closeHoverColor() const { return QColor(255, 59, 48); }

    // The texts of the active language.
    void setTexts(QString minimize, QString maximize, QString restore, QString close);

    Q_INVOKABLE void minimize();
    // The icon follows the window's own maximise events, not this call.
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void close();
    Q_INVOKABLE void startMove();

signals:
    void isMaximizedChanged();
    void maximizeToolTipChanged();
    void textsChanged();

private:
    void setMaximized(bool value);

    DesktopWindow& window_;
    bool _isMaximized = false;
    QString minimizeText_ = QStringLiteral("Minimize");
    QString maximizeText_ = QStringLiteral("Maximize");
    QString restoreText_ = QStringLiteral("Restore");
    QString closeText_ = QStringLiteral("Close");
};

}  // namespace quillora
