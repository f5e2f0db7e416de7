#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "features/onboarding/widgets/groq_key_capture.h"
#include "l10n/l10n.h"
#include "features/onboarding/services/groq_key_validator.h"

namespace quillora {

class L10nScope;

// The sheet that offers a user without any language-model key three ways on: a Groq key
// (checked, then handed to `onSaveGroqKey`), the user's own provider in the settings, or
// going on without one. It stores nothing itself and closes only through those three.
class GroqProviderPickerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* keyCapture READ keyCaptureObject CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY closed)
    // The save button's text once the key is stored.
    Q_PROPERTY(QString savedText READ savedText CONSTANT)
    Q_PROPERTY(QString pasteToolTip READ pasteToolTip CONSTANT)

public:
    static constexpr int closeDelayMs = 600;

    struct Options {
        std::function<QCoro::Task<GroqKeyVerdict>(QString key)> validateGroqKey;
        std::function<QCoro::Task<void>(QString key)> onSaveGroqKey;
        std::function<QCoro::Task<void>()> onOpenOwnProvider;
        std::function<QCoro::Task<void>()> onSkip;
        // The line shown when Groq could not be asked about the key.
        std::function<QString()> unansweredText;
        std::function<std::optional<QString>()> readClipboard;  // default: the system's
        std::function<bool(const QUrl&)> openUrl;                // default: the desktop's
        GroqKeyCapture::Wait wait;                               // default: a timer
        L10nScope* l10n = nullptr;                               // the interface's language; English when absent
    };

    explicit GroqProviderPickerController(Options options, QObject* parent = nullptr);
    ~GroqProviderPickerController() override;

    GroqKeyCapture& keyCapture() { return *keyCapture_; }
    bool isOpen() const { return open_; }
    QString savedText() const { return texts().groqKeySaved(); }
    QString pasteToolTip() const { return texts().apiWizardPaste(); }

    // The sheet's first frame: the clipboard is looked at for a key.
    Q_INVOKABLE void shown();
    // The application is back in the foreground: a key copied meanwhile is picked up.
    Q_INVOKABLE void resumed();
    Q_INVOKABLE void openOwnProvider();
    Q_INVOKABLE void skip();

    QCoro::Task<void> openOwnProviderAsync();
    QCoro::Task<void> skipAsync();

signals:
    // The sheet is to close; emitted once.
    void closed();

private:
    L10n texts() const;
    QObject* keyCaptureObject() const;
    QCoro::Task<void> closeAfterSave();
    void close();

    Options options_;
    std::unique_ptr<GroqKeyCapture> keyCapture_;
    bool open_ = true;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
