#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace quillora {

// The window's one message bar: a short text with a kind ("info", "success", "error",
// "warning"), an optional bold title and an optional action, shown for a while (or, when
// persistent, until its action or a dismissal). A new message replaces the one shown, so
// the latest news is never queued behind old news.
// Screens and controllers post here; the QML `SnackbarHost` only draws it.
class SnackbarQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)

public:
    static constexpr int kDefaultDurationMs = 4000;

    struct Message {
        QString text;
        QString kind = QStringLiteral("info");
        int durationMs = kDefaultDurationMs;
        QString title{};
        QString actionText{};
        std::function<void()> action{};
        // Stays until its action is pressed, it is dismissed or another message replaces it.
        bool persistent = false;
        // Runs once when the message leaves the bar, however it leaves.
        std::function<void()> onHidden = {};
    };

    explicit SnackbarQueue(QObject* parent = nullptr);

    void show(Message message);
    // From QML: a message without an action.
    Q_INVOKABLE void showMessage(const QString& text, const QString& kind = QStringLiteral("info"),
                                 int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void dismiss();
    // The action button was pressed: runs the action once and hides the message.
    Q_INVOKABLE void triggerAction();

    bool showing() const { return showing_; }
    QString text() const { return current_.text; }
    QString title() const { return current_.title; }
    QString kind() const { return current_.kind; }
    QString actionText() const { return current_.actionText; }
    // How long the message on the bar stays (tests and screens check a page's timing by it).
    int durationMs() const { return current_.durationMs > 0 ? current_.durationMs : kDefaultDurationMs; }
    bool persistent() const { return showing_ && current_.persistent; }

signals:
    void changed();
    // Every message as it is shown (tests and logs follow the bar through it).
    void shown(const QString& text, const QString& kind);

private:
    void hideCurrent();

    Message current_;
    bool showing_ = false;
    QTimer timer_;
};

}  // namespace quillora
