#pragma once

#include "core/services/transcription/whisper/whisper_c_api.h"

#include <QLibrary>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace quillora {

// The whisper.cpp shared library, opened and bound once. The first failed attempt reports
// why; every later use fails at once, so a missing library costs one disk search. Only a
// library of the release this build was compiled against is bound: another release may
// lay out its parameter blocks differently, and a misread block would silently drop the
// language or worse.
class WhisperLibrary {
public:
    struct Api {
        whisper_abi::ContextDefaultParamsFn contextDefaultParams = nullptr;
        whisper_abi::FullDefaultParamsFn fullDefaultParams = nullptr;
        whisper_abi::InitFromFileWithParamsFn initFromFileWithParams = nullptr;
        whisper_abi::FullParallelFn fullParallel = nullptr;
        whisper_abi::FullNSegmentsFn fullNSegments = nullptr;
        whisper_abi::FullGetSegmentTextFn fullGetSegmentText = nullptr;
        whisper_abi::FullLangIdFn fullLangId = nullptr;
        whisper_abi::LangStrFn langStr = nullptr;
        whisper_abi::FreeFn free = nullptr;
    };

    // Tried in order; the first that opens is used. A bare file name is searched for by
    // the system loader.
    explicit WhisperLibrary(QStringList candidates);
    ~WhisperLibrary();

    // The configured path (when set), then beside the program and in its data folder,
    // then the system's search path.
    static QStringList defaultCandidates(const QString& configuredPath, const QString& programDir);

    // The bound functions; throws WhisperException when the library cannot be had.
    const Api& api();
    // Whether the library can be bound, without a throw: the first call tries to load it,
    // as api() would, and every later one answers at once.
    bool available();
    // The path of the library that was bound (empty before a successful load).
    QString fileName();
    // The release the bound library reports.
    QString version();

private:
    void load();
    QString checkVersion();

    QMutex _mutex;
    QStringList _candidates;
    QLibrary _library;
    bool _tried = false;
    bool _loaded = false;
    QString _version;
    Api _api;
};

}  // namespace quillora
