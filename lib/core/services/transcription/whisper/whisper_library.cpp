#include "core/services/transcription/whisper/whisper_library.h"

#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/utils/logger.h"

#include <QDir>

namespace quillora {

namespace {

#ifdef Q_OS_WIN
const QString kFileName = QStringLiteral("whisper.dll");
#else
const QString kFileName = QStringLiteral("libwhisper.so");
#endif

template <typename Fn>
void bind(QLibrary& library, const char* symbol, Fn& target, QStringList& missing) {
    target = reinterpret_cast<Fn>(library.resolve(symbol));
    if (!target) missing.append(QString::fromLatin1(symbol));
}

}  // namespace

WhisperLibrary::WhisperLibrary(QStringList candidates) : _candidates(std::move(candidates)) {}

WhisperLibrary::~WhisperLibrary() = default;  // the binding stays mapped until the process ends

QStringList WhisperLibrary::defaultCandidates(const QString& configuredPath, const QString& programDir) {
    QStringList list;
    if (!configuredPath.trimmed().isEmpty()) list.append(configuredPath.trimmed());
    if (!programDir.isEmpty()) {
        list.append(QDir(programDir).filePath(kFileName));
        list.append(QDir(programDir).filePath(QStringLiteral("data/") + kFileName));
    }
    list.append(kFileName);
    return list;
}

const WhisperLibrary::Api& WhisperLibrary::api() {
    QMutexLocker lock(&_mutex);
    if (!_tried) {
        _tried = true;
        load();
        return _api;
    }
    if (!_loaded) throw WhisperException(QStringLiteral("libwhisper is not loaded!"));
    return _api;
}

void WhisperLibrary::load() {
    QStringList failures;
    for (const QString& candidate : _candidates) {
        _library.setFileName(candidate);
        if (_library.load()) break;
        failures.append(_library.errorString());
    }
    QString error;
    if (!_library.isLoaded()) {
        error = failures.isEmpty() ? QStringLiteral("no library to try") : failures.join(QStringLiteral("; "));
    } else {
        QStringList missing;
        bind(_library, "whisper_context_default_params", _api.contextDefaultParams, missing);
        bind(_library, "whisper_full_default_params", _api.fullDefaultParams, missing);
        bind(_library, "whisper_init_from_file_with_params", _api.initFromFileWithParams, missing);
        bind(_library, "whisper_full_parallel", _api.fullParallel, missing);
        bind(_library, "whisper_full_n_segments", _api.fullNSegments, missing);
        bind(_library, "whisper_full_get_segment_text", _api.fullGetSegmentText, missing);
        bind(_library, "whisper_free", _api.free, missing);
        if (!missing.isEmpty()) {
            error = _library.fileName() + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "));
            _library.unload();
            _api = Api{};
        }
    }
    if (!error.isEmpty()) {
        const QString message = QStringLiteral("error loading libwhisper: ") + error;
        Logger::print(message);
        throw WhisperException(message);
    }
    _loaded = true;
}

}  // namespace quillora
