#pragma once

#include "core/services/transcription/transcription_exception.h"
#include "l10n/l10n_delegate.h"
#include "core/failure_texts/localize_transcription_error.h"

namespace quillora::test {

// What a screen in `language` shows for `failure` once its job has stored the payload.
inline QString shownError(const TranscriptionException& failure, const char* language) {
    return localizeTranscriptionError(lookupL10n(QString::fromLatin1(language)), failure.errorPayload());
}

}  // namespace quillora::test
