#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <thread>

namespace quillora::test {

// A microphone without hardware: a private PulseAudio server (in this process's
// XDG_RUNTIME_DIR, so child programs given the same folder see it) with a pipe source
// named `deviceId`, fed at the pace of real time with speech made by espeak-ng, over and
// over, until the microphone is destroyed. A recorder picks it by its id.
class VirtualMicrophone {
public:
    static inline const QString deviceId = QStringLiteral("vmic");
    static inline const QString deviceLabel = QStringLiteral("Virtual microphone");

    explicit VirtualMicrophone(const QString& sentence);
    ~VirtualMicrophone();
    VirtualMicrophone(const VirtualMicrophone&) = delete;
    VirtualMicrophone& operator=(const VirtualMicrophone&) = delete;

    // Why the microphone cannot exist on this machine, none when it speaks.
    const std::optional<QString>& unavailable() const { return unavailable_; }
    // Seconds of audio written into the source so far.
    double secondsFed() const;

private:
    bool startServer();
    bool makeSpeech(const QString& sentence);
    void feed();

    QTemporaryDir dir_;
    QString fifo_;
    QByteArray pcm_;  // 16 kHz mono 16-bit, speech then a pause
    std::optional<QString> unavailable_;
    bool serverStarted_ = false;
    std::thread feeder_;
    std::atomic_bool stop_{false};
    std::atomic<qint64> written_{0};
};

}  // namespace quillora::test
