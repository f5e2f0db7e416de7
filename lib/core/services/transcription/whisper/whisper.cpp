/*
 * Runs one transcription with the whisper.cpp library: loads the model, copies the samples out of
 * a WAV file into a temporary PCM file, converts them to floats and joins the recognised segments
 * into text. infer drives these steps in order. They share the native context in _ctx, which
 * exists only from initModel to release, so results must be read before it is freed.
 */
#include "core/services/transcription/whisper/whisper.h"

#include "core/services/audio/wav_chunks.h"

#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "core/storage/platform_directories.h"
#include "core/utils/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <climits>
#include <new>

namespace quillora {

namespace {

// 12 bytes of RIFF header, 24 of a plain format chunk and 8 of data chunk header. Only a lower
// bound: the real position of the samples comes from WavChunks.
constexpr qint64 kWavHeaderBytes = 44;

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WhisperException(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()),
                               WhisperException::Cause::files);
    return file.readAll();
}

WhisperException audioError(const QString& message) { return WhisperException(message, WhisperException::Cause::audio); }

}  // namespace

Whisper::Whisper(WhisperLibrary& library, QString model, const whisper_abi::ContextParams* cparams)
    : _library(library), _model(std::move(model)) {
    const WhisperLibrary::Api& api = _library.api();
    // Without parameters from the caller, the library's own defaults apply.
    _cparams = cparams ? *cparams : api.contextDefaultParams();
}

// Loads and frees the model within each call, so no native memory is held between runs; the price
// is the loading time each time.
QString Whisper::infer(const QString& wavPath, const QString& language) {
    const WhisperLibrary::Api& api = _library.api();
    whisper_abi::FullParams params = api.fullDefaultParams(WHISPER_SAMPLING_GREEDY);
    const QByteArray nativeLanguage = language.toUtf8();  // zero-terminated, lives through the run
    params.language = nativeLanguage.constData();
    params.translate = false;
    // Results of an earlier run are cleared first, so a failed run leaves no old language behind.
    _language.clear();
    startTime = 0;
    endTime = -1;
    timeOffset = 0;

    // Runs may overlap (the queue and the interpreter), so each has its own PCM file.
    QTemporaryFile pcm(PlatformDirectories::temporary() + QStringLiteral("/output-XXXXXX.pcm"));
    try {
        initModel();
        if (!pcm.open())
            throw WhisperException(QStringLiteral("Could not create the temporary PCM file: ") + pcm.errorString(),
                                   WhisperException::Cause::files);
        // open() was needed only to create the file under a unique name. cvt2PCM writes it by that
        // name, and QTemporaryFile deletes it when this method ends.
        pcm.close();
        cvt2PCM(wavPath, pcm.fileName());
        const std::vector<float> samples = pcm2List(pcm.fileName());
        fullParallel(params, samples);
        // The language the run used is stored in the context, so it is read before release().
        const char* used = api.langStr(api.fullLangId(_ctx));
        _language = used ? QString::fromUtf8(used) : QString();
        const QString text = output(fullNSegments());
        release();
        return text;
    } catch (const std::bad_alloc&) {
        // Both handlers free the context before throwing, as otherwise a failed run would keep the
        // whole model in memory.
        release();
        throw WhisperException(QStringLiteral("out of memory while reading the audio"), WhisperException::Cause::memory);
    } catch (...) {
        release();
        throw;
    }
}

void Whisper::initModel() {
    const QByteArray path = QFile::encodeName(_model);
    _ctx = _library.api().initFromFileWithParams(path.constData(), _cparams);
    // Worded so the service tells the user to download the model again.
    if (!_ctx)
        throw WhisperException(QStringLiteral("whisper context is null: the model file could not be loaded"),
                               WhisperException::Cause::model);
}

void Whisper::fullParallel(const whisper_abi::FullParams& params, const std::vector<float>& samples) {
    // The library takes the sample count as an int, so a larger count would overflow in the cast
    // below.
    if (samples.size() > static_cast<std::size_t>(INT_MAX))
        throw WhisperException(QStringLiteral("failed to process audio"), WhisperException::Cause::run);
    // The final 1 asks for a single processor, so the audio is not split into parts.
    const int result = _library.api().fullParallel(_ctx, params, samples.data(), static_cast<int>(samples.size()), 1);
    if (result != 0) throw WhisperException(QStringLiteral("failed to process audio"), WhisperException::Cause::run);
}

int Whisper::fullNSegments() const { return _library.api().fullNSegments(_ctx); }

// Each segment ends with a line break, even an empty one: "a", "" and "b" give "a\n\nb\n". The
// segment texts belong to the context, hence the copy into a QString.
QString Whisper::output(int segments) const {
    QString text;
    for (int i = 0; i < segments; ++i) {
        const char* segment = _library.api().fullGetSegmentText(_ctx, i);
        if (segment && *segment) text += QString::fromUtf8(segment);
        text += QLatin1Char('\n');
    }
    return text;
}

// May be called repeatedly, or when loading failed: the pointer is reset, so the context is freed
// once.
void Whisper::release() {
    if (_ctx) _library.api().free(_ctx);
    _ctx = nullptr;
}

// Checks the file from cheap to costly, name and size before content, then writes only the bytes
// of the data chunk, without any header.
void Whisper::cvt2PCM(const QString& wavPath, const QString& pcmPath) {
    if (!wavPath.toLower().endsWith(QLatin1String(".wav")))
        throw audioError(
            QStringLiteral("Invalid argument: %1 is not a WAV file; a 16 kHz mono 16-bit PCM WAV file is required").arg(wavPath));
    if (!QFileInfo(wavPath).isFile()) throw audioError(QStringLiteral("Input file not found: ") + wavPath);
    if (QFileInfo(wavPath).size() < kWavHeaderBytes) throw audioError(QStringLiteral("Invalid WAV file: too small"));

    const QByteArray wav = readWhole(wavPath);
    // Checked again on the bytes really read, since the file may have changed after its size was
    // asked.
    if (wav.size() < kWavHeaderBytes) throw audioError(QStringLiteral("Invalid WAV file: too small"));
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        throw audioError(QStringLiteral("Invalid WAV file: missing RIFF/WAVE header"));

    const qint64 length = wav.size();
    const auto chunks = WavChunks::locate(wav);
    if (!chunks || !chunks->data || chunks->data->size == 0)
        throw audioError(QStringLiteral("Invalid WAV file: no data chunk found"));
    const qint64 dataStart = chunks->data->offset;
    const qint64 dataSize = chunks->data->size;
    // Keeps the write below inside the buffer: in a file of 1000 bytes, data at 44 with a claimed
    // size of 960 would end at 1004 and is rejected.
    if (dataStart + dataSize > length)
        throw audioError(QStringLiteral("Invalid WAV file: the data chunk runs past the end of the file"));

    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        pcm.write(wav.constData() + dataStart, dataSize) != dataSize)
        throw WhisperException(QStringLiteral("Could not write %1: %2").arg(pcmPath, pcm.errorString()),
                               WhisperException::Cause::files);
    Logger::print(QStringLiteral("Extracted PCM from WAV: %1 -> %2 (%3 bytes)").arg(wavPath, pcmPath).arg(dataSize));
}

// Reads signed 16-bit little-endian samples and scales them to the range from -1 up to just under
// 1: -32768 becomes -1.0 and 16384 becomes 0.5.
std::vector<float> Whisper::pcm2List(const QString& pcmPath) {
    const QByteArray pcm = readWhole(pcmPath);
    const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
    // Two bytes make a sample, so an odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<float> samples(static_cast<std::size_t>(pcm.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(qFromLittleEndian<qint16>(bytes + 2 * i)) / 32768.0f;
    return samples;
}

}  // namespace quillora
