#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace quillora::test {

// What a test reads back from a 16-bit PCM WAV file.
struct WavInfo {
    bool valid = false;
    QByteArray riff, wave, fmt, data;  // the four chunk tags
    uint32_t riffSize = 0;
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataSize = 0;
    qint64 fileSize = 0;
    double peak = 0;  // largest absolute sample / 32768

    double seconds() const { return byteRate ? double(dataSize) / byteRate : 0; }
};

// Makes audio files for tests with the command-line tools of the machine
// (espeak-ng, sox, ffmpeg) and reads results back.
class AudioFixtures {
public:
    // Runs a program; true when it exits with 0. Its error output goes to the test log on failure.
    static bool run(const QString& program, const QStringList& args);
    // Whether the tools the fixtures need are installed.
    static bool toolsAvailable();

    // Spoken `text` as espeak-ng writes it (22050 Hz mono WAV).
    static bool speech(const QString& path, const QString& text);
    // A 440 Hz tone of `seconds` at 16 kHz mono 16-bit, as a WAV written here.
    static bool tone(const QString& path, int seconds);
    // `source` re-encoded by ffmpeg with the given extra arguments (codec, rate, channels).
    static bool encode(const QString& source, const QString& target, const QStringList& codecArgs);
    // The length ffprobe reports for a file's audio, or a negative value.
    static double probeSeconds(const QString& path);
    // The length of a file's audio as ffmpeg decodes it (16 kHz mono samples counted), or a
    // negative value; `peak` receives the largest absolute sample / 32768.
    static double decodedSeconds(const QString& path, const QString& scratchDir, double* peak = nullptr);

    static WavInfo readWav(const QString& path);
};

}  // namespace quillora::test
