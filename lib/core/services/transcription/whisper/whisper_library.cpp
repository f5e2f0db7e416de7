/*
 * Opens the whisper.cpp library at run time and fills a table of function pointers from it. api()
 * is the way in: its first call runs load(), which walks the candidates, lets checkVersion()
 * accept or refuse each one that opens, and binds the symbols of the accepted one. The outcome is
 * final for the object, so later calls get either the table or a short error. One mutex guards the
 * loading and the state the accessors read.
 */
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

const Logger kLog(QStringLiteral("STT"));

template <typename Fn>
void bind(QLibrary& library, const char* symbol, Fn& target, QStringList& missing) {
    // The cast cannot check the signature; it holds because load() binds only after the release
    // has matched the header these types come from. A symbol that is not found is collected
    // instead of thrown, so one error can name them all.
    target = reinterpret_cast<Fn>(library.resolve(symbol));
    if (!target) missing.append(QString::fromLatin1(symbol));
}

// whisper.cpp reports model loading and every run at length on stderr; only what went
// wrong is worth a line in our log.
void forwardLog(ggml_log_level level, const char* text, void*) {
    if (level != GGML_LOG_LEVEL_WARN && level != GGML_LOG_LEVEL_ERROR) return;
    const QString line = QString::fromUtf8(text).trimmed();
    if (line.isEmpty()) return;
    if (level == GGML_LOG_LEVEL_ERROR)
        kLog.error(QStringLiteral("whisper.cpp: ") + line);
    else
        kLog.warning(QStringLiteral("whisper.cpp: ") + line);
}

}  // namespace

// Opens nothing yet; the first api() or available() call does.
WhisperLibrary::WhisperLibrary(QStringList candidates) : _candidates(std::move(candidates)) {}

WhisperLibrary::~WhisperLibrary() = default;  // the binding stays mapped until the process ends

// With the program in "/opt/app" on Linux and no configured path, this gives
// "/opt/app/libwhisper.so", "/opt/app/data/libwhisper.so" and "libwhisper.so", in that order. A
// configured path of blanks counts as none.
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
        // Set before load(), which may throw: the attempt then still counts and is not repeated.
        // The first caller gets the detailed reason, later ones the short message below.
        _tried = true;
        load();
        return _api;
    }
    if (!_loaded) throw WhisperException(QStringLiteral("libwhisper is not loaded!"), WhisperException::Cause::library);
    // The reference is used after the lock is gone. That works because the table is written only
    // during the single load.
    return _api;
}

// The first call can take as long as a full load, and the reason for a failure is dropped here;
// load() has printed it by then.
bool WhisperLibrary::available() {
    try {
        api();
        return true;
    } catch (const WhisperException&) {
        return false;
    }
}

QString WhisperLibrary::fileName() {
    QMutexLocker lock(&_mutex);
    // After a failed load _library still carries the last candidate's name, hence the check.
    return _loaded ? _library.fileName() : QString();
}

QString WhisperLibrary::version() {
    QMutexLocker lock(&_mutex);
    return _version;
}

// Empty when the library is the bound release, else why it is not used.
QString WhisperLibrary::checkVersion() {
    const QString bound = QString::fromLatin1(whisper_abi::kBoundVersion);
    // Asked before anything else is called, since this function takes no parameter block and so
    // does not depend on the layout.
    auto version = reinterpret_cast<whisper_abi::VersionFn>(_library.resolve("whisper_version"));
    if (!version)
        return _library.fileName() +
               QStringLiteral(" predates whisper.cpp 1.8.0 (it has no whisper_version) and lays out its parameters "
                              "differently; this build needs whisper.cpp ") +
               bound;
    const char* reported = version();
    const QString found = reported ? QString::fromUtf8(reported) : QString();
    // The match is exact: a library that differs only in its patch number is refused too.
    if (found != bound)
        return _library.fileName() + QStringLiteral(" is whisper.cpp ") +
               (found.isEmpty() ? QStringLiteral("of an unknown release") : found) +
               QStringLiteral("; this build is bound to the parameter layout of whisper.cpp ") + bound;
    _version = found;
    return {};
}

void WhisperLibrary::load() {
    QStringList failures;
    bool opened = false;
    for (const QString& candidate : _candidates) {
        // One QLibrary object serves all candidates in turn, which is why a refused one is
        // unloaded before the next name is set.
        _library.setFileName(candidate);
        if (!_library.load()) {
            failures.append(_library.errorString());
            continue;
        }
        const QString refusal = checkVersion();
        if (refusal.isEmpty()) {
            opened = true;
            break;
        }
        // Said even when a later candidate is used: a configured library that is passed over
        // should not go unnoticed.
        kLog.warning(QStringLiteral("whisper.cpp library passed over: ") + refusal);
        failures.append(refusal);
        _library.unload();
    }
    QString error;
    if (!opened) {
        error = failures.isEmpty() ? QStringLiteral("no library to try") : failures.join(QStringLiteral("; "));
    } else {
        // The search is over at this point: if the accepted library lacks a symbol, the load fails
        // and the remaining candidates are not tried.
        QStringList missing;
        bind(_library, "whisper_context_default_params", _api.contextDefaultParams, missing);
        bind(_library, "whisper_full_default_params", _api.fullDefaultParams, missing);
        bind(_library, "whisper_init_from_file_with_params", _api.initFromFileWithParams, missing);
        bind(_library, "whisper_full_parallel", _api.fullParallel, missing);
        bind(_library, "whisper_full_n_segments", _api.fullNSegments, missing);
        bind(_library, "whisper_full_get_segment_text", _api.fullGetSegmentText, missing);
        bind(_library, "whisper_full_lang_id", _api.fullLangId, missing);
        bind(_library, "whisper_lang_str", _api.langStr, missing);
        bind(_library, "whisper_free", _api.free, missing);
        if (!missing.isEmpty()) {
            error = _library.fileName() + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "));
            _library.unload();
            // The pointers bound so far lead into the library just unloaded, so the table and the
            // version go back to their empty state.
            _api = Api{};
            _version.clear();
        }
    }
    if (!error.isEmpty()) {
        const QString message = QStringLiteral("error loading libwhisper: ") + error;
        Logger::print(message);
        throw WhisperException(message, WhisperException::Cause::library);
    }
    // Optional, unlike the symbols above: without it the library is still used and forwardLog is
    // simply not installed.
    if (auto logSet = reinterpret_cast<whisper_abi::LogSetFn>(_library.resolve("whisper_log_set")))
        logSet(forwardLog, nullptr);
    // Reached only when nothing above has thrown, so this flag implies a complete table.
    _loaded = true;
}

}  // namespace quillora
