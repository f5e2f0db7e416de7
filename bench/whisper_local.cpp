// Local Whisper through the application's engine (WhisperBridge: loader, WAV intake, worker
// thread, segment texts) against a direct whisper_full run of the same library on the same
// samples, both loading the model for each run as the engine does. Prints both times and
// their ratio; the engine should stay within 5 % of the direct call.
//
// QUILLORA_WHISPER_MODEL: a ggml model file with real weights. Without it the weightless
// test model is used, which measures the machinery but not recognition.
// QUILLORA_BENCH_AUDIO: a 16 kHz mono 16-bit WAV file; else spoken text made with espeak-ng
// (or, without the tools, a tone).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/media/wav_header.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_c_api.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "core/services/transcription/whisper/weightless_whisper_model.h"
#include "support/audio_fixtures.h"
#include "support/task_waiter.h"

using namespace quillora;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray wav16k(const QByteArray& pcm) {
    const auto header = WavHeader::build(quint32(pcm.size()), 16000, 1);
    return QByteArray(reinterpret_cast<const char*>(header.data()), header.size()) + pcm;
}

// The samples of a 16 kHz mono 16-bit WAV file, read the way a caller of whisper.cpp would.
std::vector<float> samplesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray wav = file.readAll();
    qsizetype offset = 12;
    while (offset + 8 <= wav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + offset + 4);
        if (wav.mid(offset, 4) == "data") {
            const qsizetype count = std::min<qsizetype>(size, wav.size() - offset - 8) / 2;
            std::vector<float> out(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i)
                out[std::size_t(i)] = qFromLittleEndian<qint16>(wav.constData() + offset + 8 + 2 * i) / 32768.0f;
            return out;
        }
        offset += 8 + qsizetype(size) + (size % 2);
    }
    return {};
}

// The audio to transcribe: the given file, or about ten seconds of speech, or a tone.
QString prepareAudio(const QTemporaryDir& dir) {
    const QString given = qEnvironmentVariable("QUILLORA_BENCH_AUDIO");
    if (!given.isEmpty()) return given;
    const QString out = dir.filePath(QStringLiteral("speech16k.wav"));
    const QString spoken = dir.filePath(QStringLiteral("speech.wav"));
    if (test::AudioFixtures::toolsAvailable() &&
        test::AudioFixtures::speech(spoken, QStringLiteral("This is a dictated note about the plans for next week. "
                                                            "We meet on Monday at nine and review the budget.")) &&
        test::AudioFixtures::encode(spoken, out, {"-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le"}))
        return out;
    QByteArray pcm;
    for (int i = 0; i < 16000 * 10; ++i) {
        char b[2];
        qToLittleEndian(qint16(3000 * std::sin(2 * M_PI * 440 * i / 16000.0)), b);
        pcm.append(b, 2);
    }
    writeFile(out, wav16k(pcm));
    return out;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    QString model = qEnvironmentVariable("QUILLORA_WHISPER_MODEL");
    const bool realModel = !model.isEmpty();
    if (!realModel) {
        model = dir.filePath(QStringLiteral("ggml-base.bin"));
        writeFile(model, test::WeightlessWhisperModel::bytes());
        std::printf("QUILLORA_WHISPER_MODEL is not set: running on the weightless test model, which "
                    "measures the engine's machinery, not recognition\n");
    }
    const QString audio = prepareAudio(dir);
    const std::vector<float> samples = samplesOf(audio);
    if (samples.empty()) {
        std::fprintf(stderr, "no samples in %s\n", qPrintable(audio));
        return 1;
    }
    std::printf("model: %s\naudio: %s (%.1f s)\n", qPrintable(model), qPrintable(audio), samples.size() / 16000.0);

    // The engine looks for its model in a folder by the model's file name.
    const QString models = dir.filePath(QStringLiteral("models"));
    QDir().mkpath(models);
    const QString engineModel = WhisperModels::getPath(WhisperModel::base, models);
    if (!QFile::link(QFileInfo(model).absoluteFilePath(), engineModel)) {
        std::fprintf(stderr, "could not place the model for the engine\n");
        return 1;
    }

    auto library = std::make_shared<WhisperLibrary>(
        WhisperLibrary::defaultCandidates(QString(), QStringLiteral(QUILLORA_BIN_DIR)));
    WhisperBridge bridge(library, [models] { return models; });
    const WhisperLibrary::Api* api = nullptr;
    try {
        api = &library->api();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("library: %s (whisper.cpp %s)\n", qPrintable(library->fileName()), qPrintable(library->version()));

    const QByteArray language("en");
    const auto direct = [&]() -> int {
        whisper_context* ctx = api->initFromFileWithParams(QFile::encodeName(model).constData(), api->contextDefaultParams());
        if (!ctx) return -1;
        whisper_full_params params = api->fullDefaultParams(WHISPER_SAMPLING_GREEDY);
        params.language = language.constData();
        params.translate = false;
        const int result = api->fullParallel(ctx, params, samples.data(), int(samples.size()), 1);
        api->free(ctx);
        return result;
    };

    const int rounds = qEnvironmentVariableIntValue("QUILLORA_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("QUILLORA_BENCH_ROUNDS") : 6;
    std::vector<double> engineMs, directMs;
    QString text;
    const auto runEngine = [&]() -> bool {
        QElapsedTimer timer;
        timer.start();
        try {
            text = test::TaskWaiter::wait(bridge.transcribe(audio, QString::fromLatin1(language), WhisperModel::base)).text;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "engine run failed: %s\n", e.what());
            return false;
        }
        engineMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return true;
    };
    const auto runDirect = [&]() -> bool {
        QElapsedTimer timer;
        timer.start();
        if (direct() != 0) {
            std::fprintf(stderr, "direct whisper_full failed\n");
            return false;
        }
        directMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return true;
    };
    // Interleaved, and each side goes first in every other round, so a machine that speeds
    // up or slows down, and a warm file cache, favour neither side.
    for (int i = 0; i < rounds; ++i) {
        const bool ok = i % 2 == 0 ? runEngine() && runDirect() : runDirect() && runEngine();
        if (!ok) return 1;
        std::printf("round %d: engine %.0f ms, direct whisper_full %.0f ms\n", i + 1, engineMs.back(), directMs.back());
    }
    const double engine = median(engineMs), plain = median(directMs);
    std::printf("median: engine %.0f ms, direct %.0f ms, ratio %.3f (goal: at most 1.050)\n", engine, plain, engine / plain);
    // The fastest round of each side is the least disturbed by other work on the machine.
    const double bestEngine = *std::min_element(engineMs.begin(), engineMs.end());
    const double bestDirect = *std::min_element(directMs.begin(), directMs.end());
    std::printf("best: engine %.0f ms, direct %.0f ms, ratio %.3f\n", bestEngine, bestDirect, bestEngine / bestDirect);
    if (realModel) std::printf("transcript: %s\n", qPrintable(text.left(200)));
    return 0;
}
