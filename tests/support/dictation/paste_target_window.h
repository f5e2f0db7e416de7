#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

namespace quillora::test {

// A small window of another application, holding one text field that has the keyboard
// focus: where a dictation's Ctrl+V should land. It notes when the paste keystroke
// arrived and when the pasted text was in the field.
class PasteTargetWindow : public QWidget {
public:
    using Clock = std::chrono::steady_clock;
    static inline const QString title = QStringLiteral("Paste target");

    PasteTargetWindow();
    // Shows the window and gives it the keyboard focus; false when the server would not.
    bool showFocused();
    unsigned long windowId() const;

    QString text() const { return field_->text(); }
    const QLineEdit* field() const { return field_; }
    int pasteKeystrokes() const { return pasteKeystrokes_; }
    std::optional<Clock::time_point> pasteKeystrokeAt() const { return pasteKeystrokeAt_; }
    std::optional<Clock::time_point> textChangedAt() const { return textChangedAt_; }
    // Empties the field and forgets what arrived.
    void reset();

private:
    class Field : public QLineEdit {
    public:
        explicit Field(PasteTargetWindow* owner) : QLineEdit(owner), owner_(owner) {}

    protected:
        void keyPressEvent(QKeyEvent* event) override;

    private:
        PasteTargetWindow* owner_;
    };

    Field* field_;
    int pasteKeystrokes_ = 0;
    std::optional<Clock::time_point> pasteKeystrokeAt_;
    std::optional<Clock::time_point> textChangedAt_;
};

}  // namespace quillora::test
