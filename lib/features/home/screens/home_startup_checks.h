#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

#include "features/onboarding/widgets/groq_provider_picker_controller.h"

namespace quillora {

class OnboardingService;
class WhisperBridge;

// The questions the home screen asks once after its first frame. Keys brought by a restore
// from another installation, which this device cannot open, are named first: the user
// enters them again in the settings' API keys (and is asked nothing else that start). A user without any
// language-model key is offered the provider picker, once per installation (the flag is
// stored before it opens, so it never comes back however it is left). Then, unless the
// picker is still due or a key exists, a user whose transcription is not set up is told
// so and may open the transcription settings. Each question waits until the home page is
// the top page: a question asked over another screen would belong to neither.
class HomeStartupChecks : public QObject {
    Q_OBJECT
    // The open picker's controller; null while none is open.
    Q_PROPERTY(QObject* picker READ pickerObject NOTIFY pickerChanged)
    Q_PROPERTY(bool notConfiguredShown READ notConfiguredShown NOTIFY notConfiguredChanged)
    // What the open dialog is about: "transcription" (not set up) or "keys" (keys that
    // cannot be read here); `unreadableKeys` names the services of the latter ("Groq, OpenAI").
    Q_PROPERTY(QString notConfiguredKind READ notConfiguredKind NOTIFY notConfiguredChanged)
    Q_PROPERTY(QString unreadableKeys READ unreadableKeys NOTIFY notConfiguredChanged)

public:
    struct Dependencies {
        OnboardingService* onboarding = nullptr;
        std::function<QCoro::Task<bool>()> hasAnyApiKey;
        std::function<QCoro::Task<bool>()> isTranscriptionConfigured;
        // The stored API keys this device cannot open. None: there are none.
        std::function<QCoro::Task<QStringList>()> unreadableApiKeys;
        // A new picker with the home screen's three answers, owned by `parent`.
        std::function<GroqProviderPickerController*(QObject* parent)> makePicker;
        // Opens the settings at `section` and completes once they are closed.
        std::function<QCoro::Task<void>(QString section)> openSettings;
        std::function<QCoro::Task<void>()> refresh;
        // Completes once the home page is the top page: false when it went meanwhile.
        // None: the page counts as on top.
        std::function<QCoro::Task<bool>()> untilOnTop;
    };

    explicit HomeStartupChecks(Dependencies dependencies, QObject* parent = nullptr);

    // The home screen's test of the local model: its file must be there and larger than
    // the smallest whole model. A file of exactly that size is taken for a stub left by a
    // download that stopped, so the user is told transcription is not set up. Any error
    // counts as no model.
    static QCoro::Task<bool> whisperModelPresent(WhisperBridge& bridge, QString modelName);

    QObject* pickerObject() const;
    GroqProviderPickerController* picker() const { return picker_; }
    bool notConfiguredShown() const { return notConfiguredShown_; }
    QString notConfiguredKind() const { return notConfiguredKind_; }
    QString unreadableKeys() const { return unreadableKeys_; }
    // The service a key row belongs to, by its product name ("api_key_groq" -> "Groq").
    static QString serviceOfKeyRow(const QString& row);

    // Runs both checks, in order; the second run of a screen does nothing.
    Q_INVOKABLE void run();
    QCoro::Task<void> runAsync();
    // The not-configured dialog's answer: true opens the transcription settings.
    Q_INVOKABLE void answerNotConfigured(bool openSettings);

signals:
    void pickerChanged();
    void notConfiguredChanged();
    void notConfiguredAnswered(bool openSettings);

private:
    QCoro::Task<void> _checkGroqProviderPicker();
    QCoro::Task<void> _checkTranscriptionConfig();
    // True when keys were unreadable (and the user was told).
    QCoro::Task<bool> _checkUnreadableKeys();
    // Shows the dialog of `kind`; on "Open Settings" opens `section` and refreshes.
    QCoro::Task<void> tell(QString kind, QString section);
    QCoro::Task<bool> onTop();

    Dependencies deps_;
    QPointer<GroqProviderPickerController> picker_;
    bool ran_ = false;
    bool groqPickerChecked_ = false;
    bool notConfiguredShown_ = false;
    QString notConfiguredKind_ = QStringLiteral("transcription");
    QString unreadableKeys_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
