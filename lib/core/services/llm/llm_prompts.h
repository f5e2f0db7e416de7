#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/services/llm/project_suggestion_candidate.h"

namespace quillora {

// The English prompts of the note operations and the text cutting they share.
// Lengths and positions count UTF-16 code units.
class LLMPrompts {
public:
    static constexpr int chunkSize = 8000;
    static constexpr int combineThreshold = 1000;
    static constexpr int titleInputLimit = 2000;
    static constexpr int fallbackTitleLimit = 50;
    static constexpr int candidateContextLimit = 500;

    // English name of a language code; "the same language as the transcript" when unknown.
    static QString languageName(const QString& code);

    static QString summarization(const QString& text, const QString& language, const std::optional<QString>& projectContext);
    static QString combinedSummary(const QString& partialSummaries, const QString& language);
    static QString title(const QString& text, const QString& language, const std::optional<QString>& projectContext);
    static QString tags(const QString& transcript, const QString& language, const QStringList& existingTags,
                        const std::optional<QString>& projectContext);
    static QString task(const QString& transcript, const QDate& today = QDate::currentDate());
    static QString projectSuggestion(const QString& transcript, const QList<ProjectSuggestionCandidate>& candidates);
    // `language` none: the rewrite keeps the original's language.
    static QString rewrite(const QString& text, const QString& stylePrompt, const std::optional<QString>& contextText,
                           const std::optional<QString>& language);
    static QString synthesis(const QStringList& transcripts, const QStringList& taskTitles);
    static QString translation(const QString& text, const std::optional<QString>& sourceLanguage,
                               const QString& targetLanguage);

    // Chunks of at most 8000, cut after a sentence end past 4000 or else at a blank.
    static QStringList splitIntoChunks(const QString& text);
    // The first 2000 characters, cut back to a blank.
    static QString truncateText(const QString& text);
    // The title used without a model: the first words, at most 50 characters and "...".
    static QString extractFirstWords(const QString& text);
};

}  // namespace quillora
