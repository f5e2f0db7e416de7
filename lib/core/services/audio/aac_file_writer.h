#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

class FfmpegAacEncoder;

// An ".m4a" written from captured 16-bit PCM on a thread of its own, in the order of the
// calls. The recorder hands each chunk on and goes back to the microphone: the AAC work
// neither holds the UI thread nor waits behind it, and once the key is released only
// the last few milliseconds of audio and the encoder's flush are left to do.
// The futures may be awaited or waited for: none of them runs its work on the waiting
// thread, which would overtake the chunks still queued.
class AacFileWriter {
public:
    // `thread` runs one task at a time (a pool of one thread) and outlives the writer;
    // one writer uses it at a time. It is the caller's, so that a recording's end is not
    // held up by a thread's start or teardown.
    AacFileWriter(QThreadPool& thread, int sampleRate, int channels, int bitRate);
    // Waits for what was handed on; a file that was opened but not finished is finished,
    // so that a recording cut short by the application's end still plays.
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Creates the file (and opens FFmpeg, the first time): empty, or why it could not be.
    QFuture<QString> open(const QString& path);
    // Interleaved little-endian 16-bit frames of the writer's channel count. After a
    // failure (a full disk) the rest is dropped: it could not be kept either.
    void write(const QByteArray& pcm);
    // Flushes the encoder and closes the file once what was written before is encoded:
    // empty, or the first failure of the open, a write or the close itself. Asked again,
    // it answers the same outcome.
    QFuture<QString> finish();

private:
    QFuture<QString> post(std::function<QString()> work);
    // Run on the writer's thread only.
    void encode(const QByteArray& pcm);
    QString close();

    const int sampleRate_;
    const int channels_;
    const int bitRate_;
    std::unique_ptr<FfmpegAacEncoder> encoder_;
    std::vector<float> floats_;
    std::string error_;
    std::optional<QFuture<QString>> finished_;  // the caller's side
    QThreadPool& thread_;
};

}  // namespace quillora
