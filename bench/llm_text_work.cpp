// Figures for the text work around language-model calls: chunking a long
// transcript, building prompts and parsing replies. Prints microseconds per run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#include "core/services/llm/llm_prompts.h"
#include "core/services/llm/llm_response.h"

using namespace quillora;

namespace {

// The figure is a mean, not a median or a best run: the clock spans the whole loop, so a slow
// first run and the calls through std::function count too. 50 runs taking 10 ms together print as
// 200.00 us/run. `runs` divides the total, so it must be above zero.
void measure(const char* name, int runs, const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i) work();
    const double us = static_cast<double>(clock.nsecsElapsed()) / 1000.0 / runs;
    std::printf("%-44s %10.2f us/run (%d runs)\n", name, us, runs);
}

// A sentence is 58 characters plus the digits of its number, so 2000 of them make 122,890
// characters.
QString transcript(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("This is sentence number %1 of a long dictated meeting note. ").arg(i);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString hour = transcript(2000);  // about an hour of speech, ~120 000 characters
    std::printf("transcript: %lld characters, %lld chunks\n", static_cast<long long>(hour.size()),
                static_cast<long long>(LLMPrompts::splitIntoChunks(hour).size()));
    measure("splitIntoChunks (1 h transcript)", 50, [&] { LLMPrompts::splitIntoChunks(hour); });
    // The cut to 8000 characters happens inside the timed work, so each run also pays for copying
    // that text.
    measure("summarization prompt (8000 chars)", 2000, [&] { LLMPrompts::summarization(hour.left(8000), "sk", {}); });
    measure("extractFirstWords (1 h transcript)", 200, [&] { LLMPrompts::extractFirstWords(hour); });

    // Made outside the timed work, so that only the extraction is measured. Prose and a code fence
    // surround the JSON here; the two replies below are bare JSON.
    const LLMResponse tags = LLMResponse::ok(
        QStringLiteral("Sure, here you go:\n```json\n{\"tags\": [\"#meeting\", \"budget\", \"follow-up\", \"q3\"]}\n```"));
    measure("extractTags (fenced reply)", 20000, [&] { tags.extractTags(); });
    const LLMResponse task = LLMResponse::ok(
        QStringLiteral("{\"hasTask\": true, \"task\": \"Call Peter\", \"dueDate\": \"2025-03-07\", \"notes\": null}"));
    measure("extractTask", 20000, [&] { task.extractTask(); });
    const LLMResponse project =
        LLMResponse::ok(QStringLiteral("{\"projectId\": \"abc\", \"confidence\": 0.82, \"reason\": \"budget talk\"}"));
    measure("extractProjectSuggestion", 20000, [&] { project.extractProjectSuggestion(); });
    return 0;
}
