#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "features/onboarding/widgets/groq_provider_picker_controller.h"

namespace quillora {

class OnboardingService;
class WhisperBridge;

// The two questions the home screen asks once after its first frame. A user without any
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

public:
    struct Dependencies {
        OnboardingService* onboarding = nullptr;
        std::function<QCoro::Task<bool>()> hasAnyApiKey;
        std::function<QCoro::Task<bool>()> isTranscriptionConfigured;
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
    QCoro::Task<bool> onTop();

    Dependencies deps_;
    QPointer<GroqProviderPickerController> picker_;
    bool ran_ = false;
    bool groqPickerChecked_ = false;
    bool notConfiguredShown_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
