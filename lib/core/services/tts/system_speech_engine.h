#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace quillora {

// The operating system's speech synthesiser. Operations throw std::runtime_error when
// the engine cannot do them; its notifications arrive on the UI loop as signals.
class SystemSpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemSpeechEngine() override = default;

    // Ends any utterance in progress (which then reports `cancelled`).
    virtual QCoro::Task<void> stop() = 0;
    // `languageTag` is a language and region joined by a hyphen ("sk-SK").
    virtual QCoro::Task<bool> isLanguageAvailable(QString languageTag) = 0;
    virtual QCoro::Task<void> setLanguage(QString languageTag) = 0;
    // Whether `speak` answers only once the utterance has finished.
    virtual void setAwaitSpeakCompletion(bool wait) = 0;
    // 1 when the utterance was spoken (or, without waiting, began), 0 when the engine
    // never started it.
    virtual QCoro::Task<int> speak(QString text) = 0;

Q_SIGNALS:
    void started();
    void completed();
    void cancelled();
    void errorOccurred(const QString& message);
};

}  // namespace quillora
