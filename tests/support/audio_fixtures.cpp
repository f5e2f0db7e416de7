/*
 * Makes audio files for tests and measures them, with command-line tools or by reading the bytes.
 * `speech` and `encode` pass through `run`, which reports only success; `decodedSeconds` uses
 * `encode` to get raw samples, and `probeSeconds` starts its own process because it needs the
 * output. `readWav` and `tone` work without any tool.
 */
#include "support/audio_fixtures.h"

#include "core/services/audio/pcm_level.h"
#include "core/media/wav_header.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillora::test {

bool AudioFixtures::run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) return false;
    process.waitForFinished(120000);
    // The exit code means something only after a normal exit, so a crash is ruled out as well.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return ok;
}

bool AudioFixtures::toolsAvailable() {
    for (const char* tool : {"espeak-ng", "sox", "ffmpeg", "ffprobe"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

bool AudioFixtures::speech(const QString& path, const QString& text) {
    return run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), path, text});
}

bool AudioFixtures::encode(const QString& source, const QString& target, const QStringList& codecArgs) {
    // "-y" overwrites an existing target; without it ffmpeg would not replace the file unasked.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-i"), source};
    // ffmpeg applies options to the file that follows them, so the codec arguments must stand
    // between the source and the target.
    args << codecArgs << target;
    return run(QStringLiteral("ffmpeg"), args);
}

double AudioFixtures::probeSeconds(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return -1;
    bool ok = false;
    const double value = QString::fromUtf8(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    // Output that is not a number, such as "N/A" for an unknown duration, gives -1 like any other
    // failure.
    return ok ? value : -1;
}

namespace {
double peakOf(const uchar* p, qsizetype size) {
    // Scales by the 16-bit full range: a peak of 16384 becomes 0.5.
    return PcmLevel::peak(reinterpret_cast<const char*>(p), size) / 32768.0;
}
}  // namespace

double AudioFixtures::decodedSeconds(const QString& path, const QString& scratchDir, double* peak) {
    const QString out = scratchDir + QStringLiteral("/decoded_by_ffmpeg.raw");
    // The format is fixed at 16000 Hz, mono, 16 bits, so the length follows from the number of
    // bytes alone.
    if (!encode(path, out, {QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
                            QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le")}))
        return -1;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    if (peak) *peak = peakOf(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    file.remove();
    // 16000 samples of 2 bytes make 32000 bytes a second, so 48000 bytes are 1.5 seconds.
    return bytes.size() / 32000.0;
}

WavInfo AudioFixtures::readWav(const QString& path) {
    WavInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return info;
    const QByteArray bytes = file.readAll();
    info.fileSize = bytes.size();
    // A file too short for the 44-byte header comes back with only its size filled in and `valid`
    // still unset by this function.
    if (bytes.size() < 44) return info;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // The offsets fit a header with a 16-byte format chunk directly followed by the data chunk.
    // With any other layout, `data` will not read "data".
    info.riff = bytes.mid(0, 4);
    info.riffSize = qFromLittleEndian<quint32>(p + 4);
    info.wave = bytes.mid(8, 4);
    info.fmt = bytes.mid(12, 4);
    info.format = qFromLittleEndian<quint16>(p + 20);
    info.channels = qFromLittleEndian<quint16>(p + 22);
    info.sampleRate = qFromLittleEndian<quint32>(p + 24);
    info.byteRate = qFromLittleEndian<quint32>(p + 28);
    info.blockAlign = qFromLittleEndian<quint16>(p + 32);
    info.bitsPerSample = qFromLittleEndian<quint16>(p + 34);
    info.data = bytes.mid(36, 4);
    info.dataSize = qFromLittleEndian<quint32>(p + 40);
    info.peak = peakOf(p + 44, bytes.size() - 44);
    // Covers the two container tags only; the other fields are for the caller to compare.
    info.valid = info.riff == "RIFF" && info.wave == "WAVE";
    return info;
}

bool AudioFixtures::tone(const QString& path, int seconds) {
    constexpr int rate = 16000;
    // Two bytes per sample: one second takes 32000 bytes.
    QByteArray pcm(rate * seconds * 2, 0);
    for (int i = 0; i < rate * seconds; ++i) {
        // A 440 Hz sine with amplitude 8000, so its peak reads as about 0.24 of full scale.
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        // WAV samples are little-endian, so the low byte goes first whatever the host's byte
        // order.
        pcm[2 * i] = char(v & 0xff);
        pcm[2 * i + 1] = char((v >> 8) & 0xff);
    }
    const auto header = WavHeader::build(uint32_t(pcm.size()), rate, 1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(reinterpret_cast<const char*>(header.data()), header.size());
    file.write(pcm);
    return true;
}

}  // namespace quillora::test
