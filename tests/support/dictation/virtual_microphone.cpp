#include "support/dictation/virtual_microphone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "support/audio_fixtures.h"

namespace quillora::test {

namespace {
constexpr qint64 kBytesPerSecond = 32000;  // 16 kHz mono 16-bit
constexpr int kChunkMs = 20;
}  // namespace

VirtualMicrophone::VirtualMicrophone(const QString& sentence) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty() || !AudioFixtures::toolsAvailable()) {
        unavailable_ = QStringLiteral("pulseaudio, pactl, espeak-ng, sox or ffmpeg is not installed");
        return;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        unavailable_ = QStringLiteral("XDG_RUNTIME_DIR is not set, so PulseAudio has no place for its socket");
        return;
    }
    if (!makeSpeech(sentence)) {
        unavailable_ = QStringLiteral("the speech could not be made with espeak-ng and sox");
        return;
    }
    if (!startServer()) {
        unavailable_ = QStringLiteral("a private PulseAudio server with a pipe source could not be started");
        return;
    }
    feeder_ = std::thread([this] { feed(); });
}

VirtualMicrophone::~VirtualMicrophone() {
    stop_ = true;
    if (feeder_.joinable()) feeder_.join();
    if (serverStarted_) AudioFixtures::run(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
}

bool VirtualMicrophone::makeSpeech(const QString& sentence) {
    const QString wav = dir_.filePath(QStringLiteral("speech.wav"));
    const QString raw = dir_.filePath(QStringLiteral("speech.raw"));
    // A short pause after each sentence, so the loop sounds like someone talking on.
    if (!AudioFixtures::speech(wav, sentence) ||
        !AudioFixtures::run(QStringLiteral("sox"), {wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed", "-t",
                                                    "raw", raw, "pad", "0", "0.3"}))
        return false;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) return false;
    pcm_ = file.readAll();
    return pcm_.size() > kBytesPerSecond / 2;
}

bool VirtualMicrophone::startServer() {
    fifo_ = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/vmic.fifo");
    serverStarted_ = AudioFixtures::run(QStringLiteral("pulseaudio"),
                                        {"--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
                                         "--load=module-native-protocol-unix",
                                         "--load=module-null-sink sink_name=vmic_sink", "--load=module-always-sink"});
    // The loopback listens all the time, so the source keeps reading the pipe at the pace
    // of real time: an idle pipe source stops reading, and the pipe would then hand the
    // next recorder seconds of stale sound, which no real microphone does.
    return serverStarted_ &&
           AudioFixtures::run(QStringLiteral("pactl"), {"load-module", "module-pipe-source", "source_name=" + deviceId,
                                                        "file=" + fifo_, "format=s16le", "rate=16000", "channels=1"}) &&
           AudioFixtures::run(QStringLiteral("pactl"),
                              {"load-module", "module-loopback", "source=" + deviceId, "sink=vmic_sink"});
}

// Writes in 20 ms steps paced by the clock: a burst would be dropped by the source, and a
// source that is not written gives a recorder no audio at all. Should the source fall
// behind, what does not fit into the pipe is dropped, as a real microphone's sound is, so
// the writer never blocks.
void VirtualMicrophone::feed() {
    const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    QElapsedTimer clock;
    clock.start();
    qint64 due = 0;
    qint64 position = 0;  // in the speech
    while (!stop_) {
        const qint64 now = (clock.elapsed() * kBytesPerSecond / 1000) & ~1;
        while (due < now) {
            const qint64 n = std::min<qint64>(pcm_.size() - position, now - due);
            const ssize_t done = ::write(fd, pcm_.constData() + position, size_t(n));
            if (done < 0 && errno != EAGAIN && errno != EINTR) {
                ::close(fd);
                return;
            }
            // Written or dropped, this stretch of time has passed for the listener.
            due += n;
            position = (position + n) % pcm_.size();
            if (done > 0) written_ += done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kChunkMs));
    }
    ::close(fd);
}

double VirtualMicrophone::secondsFed() const { return double(written_.load()) / kBytesPerSecond; }

}  // namespace quillora::test
