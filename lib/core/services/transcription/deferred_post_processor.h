#pragma once

#include <functional>

#include "core/services/transcription/transcription_post_processor.h"

namespace quillora {

// Stands in for the queue's AI steps until the first job needs them, so that setting up
// the queue at start-up does not create the language-model client and the repositories
// the steps use before their turn.
class DeferredPostProcessor : public TranscriptionPostProcessor {
public:
    using Source = std::function<TranscriptionPostProcessor&()>;
    explicit DeferredPostProcessor(Source source) : source_(std::move(source)) {}

    QCoro::Task<void> process(Job job, QString transcript, QString language, Announce announce) override {
        return source_().process(std::move(job), std::move(transcript), std::move(language), std::move(announce));
    }

private:
    Source source_;
};

}  // namespace quillora
