#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/life_guard.h"
#include "features/onboarding/diagnostics/onboarding_action.h"
#include "features/onboarding/services/groq_key_validator.h"

namespace quillora {

// The quickest set-up: one Groq key typed, pasted or picked up from the clipboard,
// checked online and then handed to `store`. The first-run pages and the provider picker
// sheet each own one; they differ only in their options (texts, log prefix, where the key
// goes). One check runs at a time; a clipboard key is tried automatically once per
// capture, however often the user comes back.
class GroqKeyCapture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString keyText READ keyText WRITE setKeyText NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY changed)
    // The red line under the save button; empty when there is none.
    Q_PROPERTY(QString keyError READ keyError NOTIFY changed)
    // The progress line under the save button; empty when there is none.
    Q_PROPERTY(QString keyStatus READ keyStatus NOTIFY changed)
    // A key is typed and no check runs.
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString keyHint READ keyHint CONSTANT)

public:
    using Wait = std::function<QCoro::Task<void>(int milliseconds)>;
    static constexpr std::array<int, 3> retryDelaysMs{300, 800, 1500};

    struct Texts {
        std::function<QString()> verifying;
        std::function<QString()> invalid;
        std::function<QString()> saveFailed;
        std::function<QString()> clipboardEmpty;
        // Groq could not be asked: no connection, no answer in time, or an error of its own.
        std::function<QString()> unanswered;
    };

    struct Options {
        // What Groq says of the key; never throws.
        std::function<QCoro::Task<GroqKeyVerdict>(QString key)> validate;
        // Keeps an accepted key; a failure shows the save-failed text.
        std::function<QCoro::Task<void>(QString key)> store;
        // The clipboard's plain text; none when it holds no text. Default: the system's.
        std::function<std::optional<QString>()> readClipboard;
        // Opens the address in the browser; false when nothing can. Default: the desktop's.
        std::function<bool(const QUrl&)> openUrl;
        Texts texts;
        QString logPrefix = QStringLiteral("[ONBOARD]");
        // The first-run pages print each step of a paste and an automatic attempt.
        bool verbose = true;
        // The sheet drops the red line as soon as the key is edited.
        bool clearErrorOnEdit = false;
        // The first-run pages tell their diagnostics that a control was answered.
        std::function<void(OnboardingAction)> responded;
        Wait wait;  // default: a timer
        QUrl keysPage{QStringLiteral("https://console.groq.com/keys")};
    };

    explicit GroqKeyCapture(Options options, QObject* parent = nullptr);

    QString keyText() const { return keyText_; }
    void setKeyText(const QString& text);
    bool isSaving() const { return saving_; }
    bool isSaved() const { return saved_; }
    QString keyError() const { return keyError_; }
    QString keyStatus() const { return keyStatus_; }
    bool canSave() const { return !saving_ && !keyText_.trimmed().isEmpty(); }
    QString keyHint() const;
    bool autoDetectAttempted() const { return autoDetectAttempted_; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void openKeysPage();
    // The view went away: nothing more is changed once a wait ends.
    Q_INVOKABLE void setShown(bool shown) { shown_ = shown; }

    // Checks and stores the trimmed field; true when the key was accepted and stored.
    QCoro::Task<bool> saveKey();
    QCoro::Task<void> pasteFromClipboard();
    // One clipboard attempt; true when it led to a stored key.
    QCoro::Task<bool> tryAutoApplyFromClipboard();
    // Up to three attempts, 300, 800 and 1500 ms apart.
    QCoro::Task<void> retryClipboardDetect();
    void clearAutoDetectAttempted() { autoDetectAttempted_ = false; }

signals:
    void changed();
    // A key was accepted and stored.
    void saved();

private:
    void log(const QString& line) const;
    void detail(const QString& line) const;
    void responded(OnboardingAction action) const;
    std::optional<QString> readClipboard() const;
    static QString text(const std::function<QString()>& source) { return source ? source() : QString(); }

    Options options_;
    QString keyText_;
    bool saving_ = false;
    bool saved_ = false;
    bool autoDetectAttempted_ = false;
    std::optional<QString> lastClipboardKey_;
    QString keyError_;
    QString keyStatus_;
    bool shown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
