#pragma once

#include "core/services/transcription/whisper/whisper_c_api.h"

#include <QString>
#include <vector>

namespace quillora {

class WhisperLibrary;

// One run of whisper.cpp over a 16 kHz mono 16-bit WAV file: the model is loaded for the
// run and released at its end, so nothing stays in memory between transcriptions.
// Synchronous and long: callers run it on a worker thread.
class Whisper {
public:
    // Binds the library on first use (throws WhisperException when it cannot be loaded).
    Whisper(WhisperLibrary& library, QString model, const whisper_abi::ContextParams* cparams = nullptr);

    // The segment texts joined, each followed by "\n"; `language` is a code or "auto".
    QString infer(const QString& wavPath, const QString& language);
    // The language code the last run transcribed in: the one asked for, or the one
    // whisper.cpp detected for "auto".
    QString language() const { return _language; }

    // The data chunk of a WAV file written raw to `pcmPath`; the header's format is not read.
    static void cvt2PCM(const QString& wavPath, const QString& pcmPath);
    // Little-endian signed 16-bit samples scaled to [-1, 1); an odd last byte is dropped.
    static std::vector<float> pcm2List(const QString& pcmPath);

    // The run window, reset before every run.
    int startTime = 0;
    int endTime = -1;
    int timeOffset = 0;

private:
    void initModel();
    void fullParallel(const whisper_abi::FullParams& params, const std::vector<float>& samples);
    int fullNSegments() const;
    QString output(int segments) const;
    void release();

    WhisperLibrary& _library;
    QString _model;
    whisper_abi::ContextParams _cparams{};
    whisper_context* _ctx = nullptr;
    QString _language;
};

}  // namespace quillora
