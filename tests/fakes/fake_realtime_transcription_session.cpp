/*
 * Answers session requests at once and logs them in order; finishing yields the fixed "text"
 * whatever audio was added.
 */
#include "fakes/fake_realtime_transcription_session.h"

#include <stdexcept>

namespace quillora::test {

QCoro::Task<void> FakeRealtimeTranscriptionSession::startSession(QString audioPath, QString language) {
    calls << QStringLiteral("start %1 %2").arg(audioPath, language);
    // The call is logged before the throw, so a refused start still shows.
    if (failStart) throw std::runtime_error("ElevenLabs API key is not configured");
    co_return;
}

QCoro::Task<std::optional<QString>> FakeRealtimeTranscriptionSession::finish() {
    calls << QStringLiteral("finish");
    co_return QStringLiteral("text");
}

QCoro::Task<void> FakeRealtimeTranscriptionSession::abort() {
    calls << QStringLiteral("abort");
    co_return;
}

}  // namespace quillora::test
