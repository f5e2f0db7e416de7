#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/parakeet_exception.h"

namespace quillora {

// One run of the local recognition server: started for a transcription, ready once it
// prints that it is listening, killed when the transcription ends.
class ParakeetServerProcess : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString program;
        QString workingDirectory;
        QStringList arguments;
        QString libraryPathVariable;  // set to the working directory when not empty
        std::chrono::milliseconds startupTimeout{std::chrono::seconds(60)};
    };

    // Starts the program and waits until it is listening. Throws ParakeetException when
    // it exits first, cannot be started or stays silent past the time-out; the process is
    // killed then.
    static QCoro::Task<std::unique_ptr<ParakeetServerProcess>> start(Launch launch);

    ~ParakeetServerProcess() override;

    // Ends the process and waits for it to be gone; harmless when it has already exited.
    QCoro::Task<void> kill();
    qint64 processId() const;

signals:
    void startupSettled();

private:
    explicit ParakeetServerProcess(Launch launch);

    void onOutput(QProcess::ProcessChannel channel);
    void settle(std::optional<ParakeetException> failure);

    struct Stream {
        QStringDecoder decoder{QStringDecoder::Utf8};
        QString pending;
        bool broken = false;
    };

    Launch launch_;
    QProcess process_;
    QTimer startupTimer_;
    Stream stdout_, stderr_;
    bool settled_ = false;
    std::optional<ParakeetException> failure_;
};

}  // namespace quillora
