/*
 * Builds prompts by joining fixed English instructions with the caller's text, and cuts long text
 * into pieces or short titles. Language codes pass through languageName before they enter a
 * prompt, and optional parts are left out together with their headings. The prompts for tags,
 * tasks and project suggestions demand a JSON reply, the others plain text. The three cutting
 * functions share cutAtBlank, which decides where a text may be broken. Nothing is kept between
 * calls except constant tables and a compiled expression.
 */
#include "core/services/llm/llm_prompts.h"

#include <QHash>
#include <QRegularExpression>

namespace quillora {

namespace {

// Treats a missing text and an empty one alike, so that no heading is printed above nothing. A
// text of blanks alone still counts as present.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The position of the last blank at or before `limit` (from `limit` down to 1), else `limit`.
qsizetype cutAtBlank(const QString& text, qsizetype limit) {
    // The start is held to the last valid index because splitIntoChunks passes a window exactly as
    // long as the limit. Stopping at 1 keeps the result above 0 for a positive limit; a cut at 0
    // would leave the chunk loop with the same text forever. For "aaa bbb" and limit 5 the result
    // is 3. Only the plain space counts, not a tab or a line break.
    for (qsizetype i = std::min(limit, text.size() - 1); i >= 1; --i) {
        if (text.at(i) == QLatin1Char(' ')) return i;
    }
    // With no space to use, the cut falls at the limit itself, inside a word if need be.
    return limit;
}

// Shared by the summary and title prompts. It brings its own line breaks, so the callers can
// insert it unconditionally and an absent context leaves no gap. The tags prompt words its context
// heading differently and does not use it.
QString contextSection(const std::optional<QString>& projectContext) {
    if (!present(projectContext)) return {};
    return QStringLiteral("\nPROJECT CONTEXT (use this to better understand the content):\n") + *projectContext +
           QStringLiteral("\n\n");
}

// The id is printed because the reply format of projectSuggestion asks the model to give it back
// as projectId. Description and context lines appear only when they have text.
QString renderCandidate(const ProjectSuggestionCandidate& c) {
    QStringList lines{QStringLiteral("- ID: ") + c.id, QStringLiteral("  Name: ") + c.name};
    if (present(c.description)) lines.append(QStringLiteral("  Description: ") + *c.description);
    if (present(c.context)) {
        QString context = *c.context;
        // The context is cut at exactly 500 code units without looking for a word end, so a
        // shortened one takes 503 with the dots. A context of exactly 500 stays whole. The limit
        // applies per candidate, and the description has none.
        if (context.size() > LLMPrompts::candidateContextLimit)
            context = context.left(LLMPrompts::candidateContextLimit) + QStringLiteral("...");
        lines.append(QStringLiteral("  Context: ") + context);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString LLMPrompts::languageName(const QString& code) {
    // The table is written by name for easy reading, then turned round once into a map from code
    // to name. Each code must stand under one language only, since a second insert of the same
    // code would replace the first.
    static const QHash<QString, QString> names = [] {
        const QList<QPair<const char*, QStringList>> table{
            {"Slovak", {"sk", "slk"}},      {"Czech", {"cs", "ces"}},          {"English", {"en", "eng"}},
            {"German", {"de", "deu"}},      {"French", {"fr", "fra"}},         {"Spanish", {"es", "spa"}},
            {"Italian", {"it", "ita"}},     {"Polish", {"pl", "pol"}},         {"Hungarian", {"hu", "hun"}},
            {"Portuguese", {"pt", "por"}},  {"Russian", {"ru", "rus"}},        {"Ukrainian", {"uk", "ukr"}},
            {"Japanese", {"ja", "jpn"}},    {"Chinese", {"zh", "zho"}},        {"Dutch", {"nl", "nld", "dut"}},
            {"Swedish", {"sv", "swe"}},     {"Danish", {"da", "dan"}},         {"Finnish", {"fi", "fin"}},
            {"Norwegian", {"no", "nor"}},   {"Romanian", {"ro", "ron", "rum"}}, {"Bulgarian", {"bg", "bul"}},
            {"Croatian", {"hr", "hrv"}},    {"Serbian", {"sr", "srp"}},        {"Slovenian", {"sl", "slv"}},
            {"Greek", {"el", "ell", "gre"}}, {"Turkish", {"tr", "tur"}},       {"Arabic", {"ar", "ara"}},
            {"Hebrew", {"he", "heb"}},      {"Hindi", {"hi", "hin"}},          {"Bengali", {"bn", "ben"}},
            {"Marathi", {"mr", "mar"}},     {"Telugu", {"te", "tel"}},         {"Tamil", {"ta", "tam"}},
            {"Gujarati", {"gu", "guj"}},    {"Kannada", {"kn", "kan"}},        {"Malayalam", {"ml", "mal"}},
            {"Punjabi", {"pa", "pan"}},     {"Vietnamese", {"vi", "vie"}},     {"Indonesian", {"id", "ind"}},
            {"Korean", {"ko", "kor"}},
        };
        QHash<QString, QString> map;
        for (const auto& [name, codes] : table) {
            for (const QString& c : codes) map.insert(c, QString::fromLatin1(name));
        }
        return map;
    }();
    // Case and outer blanks are ignored, so " SK " gives "Slovak". A regional code such as "en-US"
    // is not split and gets the fallback. That fallback is a phrase that still reads correctly
    // after "in", which is how most prompts use it.
    return names.value(code.trimmed().toLower(), QStringLiteral("the same language as the transcript"));
}

// The text is joined with + and not filled in through arg(), so a "%1" that occurs in a transcript
// stays as spoken. The transcript comes last, after the rules, with nothing behind it.
QString LLMPrompts::summarization(const QString& text, const QString& language,
                                  const std::optional<QString>& projectContext) {
    return QStringLiteral("Summarize the following voice note transcript in ") + languageName(language) +
           QStringLiteral(".\nCreate a concise summary that captures the main points and key ideas.\n"
                          "Keep the summary brief but informative (2-4 sentences).\n") +
           contextSection(projectContext) +
           QStringLiteral(
               "\nRULES:\n- Respond ONLY with the summary, no additional text or formatting.\n"
               "- Do NOT invent information not present in the transcript.\n"
               "- Do NOT add your own opinions or interpretations.\n"
               "- If the transcript is unclear or incomplete, summarize only what is clearly stated.\n"
               "- Use the project context to better understand domain-specific terms and references.\n"
               "- Write neutrally about the content itself. Do NOT refer to a speaker or narrator (no \"the user "
               "says\", \"the speaker mentions\", \"the author notes\", \"the recording is about\", etc.). State the "
               "ideas directly.\n\nTranscript:\n") +
           text;
}

// Takes the partial summaries already joined into one string. It has no project context, and it
// repeats the ban on mentioning a speaker because the final wording is produced here,
// independently of the instructions given for the parts.
QString LLMPrompts::combinedSummary(const QString& partialSummaries, const QString& language) {
    return QStringLiteral("The following are partial summaries of a long voice note in ") + languageName(language) +
           QStringLiteral(
               ".\nCombine them into one coherent, concise summary (3-5 sentences).\n"
               "Respond ONLY with the final summary, no additional text or formatting.\n"
               "Write neutrally about the content itself — do NOT refer to a speaker or narrator (no \"the user "
               "says\", \"the speaker mentions\", etc.). State the ideas directly.\n\nPartial summaries:\n") +
           partialSummaries;
}

// Asks for the bare title without quotes, so the reply is plain text. The project context stands
// before the rules, which tell the model to use it for terms while drawing the topics from the
// transcript.
QString LLMPrompts::title(const QString& text, const QString& language, const std::optional<QString>& projectContext) {
    return QStringLiteral("Generate a short, descriptive title for this voice note in ") + languageName(language) +
           QStringLiteral(".\nThe title should be 3-7 words, capturing the main topic or theme.\n") +
           contextSection(projectContext) +
           QStringLiteral(
               "\nRULES:\n- Respond ONLY with the title, no quotes, no additional text.\n"
               "- Do NOT invent topics not mentioned in the transcript.\n"
               "- Use words and concepts that appear in the transcript.\n"
               "- Use the project context to better understand domain-specific terms.\n"
               "- If the content is unclear, use a generic but accurate title.\n\nTranscript:\n") +
           text;
}

QString LLMPrompts::tags(const QString& transcript, const QString& language, const QStringList& existingTags,
                         const std::optional<QString>& projectContext) {
    QString prompt = QStringLiteral("Analyze this voice note transcript and suggest 2-5 relevant tags in ") +
                     languageName(language) +
                     QStringLiteral(
                         ".\nTags should be single words or short phrases (1-3 words) that categorize the content.\n"
                         "Focus on: topics, categories, projects, people mentioned, action items, or themes.\n");
    // The existing tags are offered so that the model reuses them instead of coining near
    // duplicates. All of them are joined without a limit, so the prompt grows with the list.
    if (!existingTags.isEmpty())
        prompt += QStringLiteral("\n\nExisting tags in the system (prefer reusing these if relevant): ") +
                  existingTags.join(QStringLiteral(", "));
    if (present(projectContext))
        prompt += QStringLiteral(
                      "\nPROJECT CONTEXT (use this to better understand the content and suggest more relevant "
                      "tags):\n") +
                  *projectContext + QStringLiteral("\n");
    // The key "tags" and the array form in the sample line define the reply, so code that reads
    // the reply depends on this wording. An empty array is an allowed answer for a short or
    // unclear note.
    prompt += QStringLiteral(
        "\n\nRULES:\n- Tags must be based ONLY on content explicitly mentioned in the transcript.\n"
        "- Do NOT invent categories or topics not present in the text.\n"
        "- Use lowercase, no special characters, no emojis.\n"
        "- Use the project context to better understand domain-specific terms.\n"
        "- If the transcript is too short or unclear, return fewer tags or an empty array.\n\n"
        "IMPORTANT: Respond ONLY with a valid JSON object, no markdown, no code blocks, no extra text.\n"
        "Format: {\"tags\": [\"tag1\", \"tag2\", \"tag3\"]}\n\nTranscript:\n");
    return prompt + transcript;
}

// The prompt states today's date and weekday because the model is told to turn words such as
// "tomorrow" into absolute dates. `today` must be a valid date.
QString LLMPrompts::task(const QString& transcript, const QDate& today) {
    // Monday comes first to match QDate::dayOfWeek, which counts from 1 for Monday to 7 for
    // Sunday; hence the index minus 1 below. The names are fixed English text and do not follow
    // the user's locale.
    static const char* const weekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    // Month and day are padded to two digits, so January 28 gives "2025-01-28", the same form the
    // prompt demands for dueDate.
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(today.year())
                             .arg(today.month(), 2, 10, QLatin1Char('0'))
                             .arg(today.day(), 2, 10, QLatin1Char('0'));
    // With "2025-01-28 (Tuesday)" given, "tomorrow" should come back as 2025-01-29 and "next
    // Monday" as 2025-02-03. The literal holds accented letters and arrows, so this source must be
    // compiled as UTF-8. The two reply forms differ in hasTask; the negative one carries no other
    // key.
    return QStringLiteral("You are helping to convert a single voice note into a clear, actionable task.\n\n"
                          "TODAY'S DATE: ") +
           date + QStringLiteral(" (") + QString::fromLatin1(weekdays[today.dayOfWeek() - 1]) +
           QStringLiteral(
               ")\n\nThe input is a spoken note that may contain:\n- context\n- explanations\n- uncertainty\n"
               "- multiple thoughts\n\nYour goal is to extract ONE concrete task — ONLY if the speaker explicitly "
               "asks to do something.\n\nCRITICAL RULES for task detection:\n"
               "- ONLY extract a task when the speaker clearly and explicitly states something they need to do, "
               "want to do, or must remember to do.\n"
               "- The note must contain a DIRECT intention to perform a specific action (e.g. \"musím zavolať\", "
               "\"treba kúpiť\", \"need to fix\", \"don't forget to send\").\n"
               "- Do NOT extract tasks from:\n"
               "  - Observations or descriptions (\"we will see what happens\", \"let's see if it works\")\n"
               "  - Tests or experiments (\"this is a test of...\", \"trying out...\")\n"
               "  - Reflections or thoughts (\"I was thinking about...\", \"it would be nice to...\")\n"
               "  - Passive monitoring (\"we'll monitor\", \"we'll watch\", \"let's track\")\n"
               "  - General statements about future events\n"
               "- When in doubt, return {\"hasTask\": false}. It is better to miss a task than to create a false "
               "one.\n\nIMPORTANT:\n- Detect the primary language of the note.\n"
               "- Write the output in that same language (task title, notes).\n"
               "- Do NOT translate unless explicitly requested.\n\nSteps:\n"
               "1. Determine whether the speaker EXPLICITLY states a concrete action they need to perform.\n"
               "2. If yes, rewrite it as a clear task starting with a verb (e.g. call, fix, order, check, decide, "
               "prepare).\n3. Keep the task concise and specific.\n"
               "4. If a due date or timeframe is mentioned or strongly implied, extract it.\n"
               "   - Convert relative dates to absolute: \"tomorrow\" → next day, \"in 3 days\" → calculate from "
               "today, \"next Monday\" → actual date\n"
               "   - Always return dueDate in YYYY-MM-DD format (e.g., \"2025-01-28\")\n"
               "5. If no date is mentioned, leave dueDate as null.\n"
               "6. Do NOT invent deadlines, priorities, or urgency.\n\n"
               "IMPORTANT: Respond ONLY with a valid JSON object, no markdown, no code blocks, no extra text.\n\n"
               "If a task exists, use this format:\n"
               "{\"hasTask\": true, \"task\": \"Task title starting with verb\", \"dueDate\": \"2025-01-28\" or "
               "null, \"notes\": \"optional clarification\" or null}\n\n"
               "If NO actionable task exists:\n{\"hasTask\": false}\n\nVoice note transcript:\n") +
           transcript;
}

// The transcript stands between the projects and the rules here, not at the end. Without
// candidates the project heading is followed by nothing, and the question is still asked. A null
// projectId is the agreed answer for no match, so a reader of the reply must accept it.
QString LLMPrompts::projectSuggestion(const QString& transcript, const QList<ProjectSuggestionCandidate>& candidates) {
    QStringList rendered;
    for (const auto& c : candidates) rendered.append(renderCandidate(c));
    return QStringLiteral(
               "Analyze this voice note transcript and determine which project it belongs to.\n\n"
               "AVAILABLE PROJECTS:\n") +
           rendered.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nTRANSCRIPT:\n") + transcript +
           QStringLiteral(
               "\n\nRULES:\n1. Only suggest a project if the content clearly relates to it based on name, "
               "description, or context.\n"
               "2. Use the project's name, description, and context for matching - look for related topics, "
               "keywords, or themes.\n"
               "3. Return null for projectId if no project is a clear match - it's better to leave a note "
               "unassigned than to assign it incorrectly.\n"
               "4. Confidence should be 0.0-1.0, where 0.7+ means high confidence.\n"
               "5. Provide a brief reason explaining why you chose this project (or why no match).\n\n"
               "IMPORTANT: Respond ONLY with a valid JSON object, no markdown, no code blocks, no extra text.\n"
               "Format: {\"projectId\": \"uuid-here\", \"confidence\": 0.85, \"reason\": \"Brief explanation\"}\n"
               "Or if no match: {\"projectId\": null, \"confidence\": 0.0, \"reason\": \"No clear match found\"}");
}

QString LLMPrompts::rewrite(const QString& text, const QString& stylePrompt, const std::optional<QString>& contextText,
                           const std::optional<QString>& language) {
    QString prompt = QStringLiteral(
                         "You are a skilled writer. Rewrite the following text in the specified writing style.\n\n"
                         "WRITING STYLE: ") +
                     stylePrompt + QStringLiteral("\n");
    // The reference text is placed right after the style it illustrates and before the rules, one
    // of which refers back to it.
    if (present(contextText))
        prompt += QStringLiteral("\nSTYLE REFERENCE (sample texts or description of the writing style to emulate):\n") +
                  *contextText + QStringLiteral("\n\n");
    // The language is named both here and again in the last rule, so that a style tied to another
    // language does not win over it. Unlike the reference text, it is tested only for being set;
    // an unknown code still prints the line, with the fallback phrase of languageName.
    if (language) prompt += QStringLiteral("MANDATORY OUTPUT LANGUAGE: ") + languageName(*language) + QStringLiteral("\n\n");
    prompt += QStringLiteral(
        "\nRULES:\n- Respond ONLY with the rewritten text. No additional commentary, no meta-text.\n"
        "- Preserve ALL factual information, names, dates, and key details from the original.\n"
        "- Only change the style, tone, and language. Do NOT invent new facts.\n"
        "- If the style reference includes sample texts, match their tone, vocabulary, and sentence structure.\n");
    if (language)
        prompt += QStringLiteral("- CRITICAL: The ENTIRE output MUST be written in ") + languageName(*language) +
                  QStringLiteral(". This is non-negotiable, even if the style is associated with another language.");
    else
        prompt += QStringLiteral("- Write the output in the SAME language as the original text.");
    return prompt + QStringLiteral("\n\nOriginal text:\n") + text;
}

QString LLMPrompts::synthesis(const QStringList& transcripts, const QStringList& taskTitles) {
    QStringList notes;
    // Notes are numbered from 1 in list order. arg() is applied to the heading before the
    // transcript is appended; applied to the joined text, it could replace a "%1" inside the note.
    for (qsizetype i = 0; i < transcripts.size(); ++i)
        notes.append(QStringLiteral("--- Note %1 ---\n").arg(i + 1) + transcripts[i]);
    // The notes are inserted whole, with no length limit, so the prompt grows with the project. A
    // caller with many notes has to mind the model's context size.
    QString prompt =
        QStringLiteral(
            "You are an assistant helping to synthesize a collection of voice notes belonging to one project.\n\n"
            "The notes are:\n- informal\n- spoken language\n- possibly chaotic\n- created over time\n"
            "- NOT meant to be well-structured\n\n"
            "Your task is NOT to categorize the project or force a specific format.\n"
            "Your task is to extract meaning, patterns, and current state.\n\n"
            "IMPORTANT:\n- Detect the primary language of the notes.\n- Write the entire output in that same language.\n"
            "- Do NOT translate unless explicitly required.\n\n"
            "Analyze all notes together and produce a concise project-level synthesis with the following sections:\n\n"
            "1. CURRENT STATE\nBriefly describe what this project is currently about and what is being addressed or "
            "considered.\n\n"
            "2. MAIN THEMES\nList the recurring topics, areas of focus, or subjects that appear across the notes.\n\n"
            "3. NEW OR IMPORTANT INSIGHTS\nSummarize notable ideas, decisions, observations, or realizations that "
            "emerged.\n\n"
            "4. OPEN QUESTIONS OR UNCERTAINTIES\nList unresolved points, doubts, missing information, or things that "
            "need clarification.\n\n"
            "5. SUGGESTED NEXT STEPS\nBased only on the notes, suggest possible next actions or directions.\n"
            "Do NOT turn them into tasks unless they are clearly implied.\n\n"
            "Rules:\n- Stay grounded strictly in the provided notes.\n- Do not invent goals, deadlines, or priorities.\n"
            "- Do not assume the type of project (task list, book, research, personal, etc.).\n"
            "- Keep the synthesis compact and readable.\n- Prefer clarity over completeness.\n\n") +
        notes.join(QStringLiteral("\n\n")) + QStringLiteral("\n");
    // Tasks follow the notes under a heading of the same dashed form. Without tasks the heading is
    // dropped as well, and the prompt ends with the last note and a line break.
    if (!taskTitles.isEmpty()) {
        QStringList bullets;
        for (const QString& title : taskTitles) bullets.append(QString::fromUtf8("• ") + title);
        prompt += QStringLiteral("\n\n--- Confirmed Tasks ---\n") + bullets.join(QLatin1Char('\n'));
    }
    return prompt;
}

// Without a source language the sentence reads "Translate the following text into German" and the
// model has to detect the source itself. The target is named twice, the second time for text that
// needs no translation.
QString LLMPrompts::translation(const QString& text, const std::optional<QString>& sourceLanguage,
                                const QString& targetLanguage) {
    const QString target = languageName(targetLanguage);
    QString prompt = QStringLiteral("Translate the following text");
    if (sourceLanguage) prompt += QStringLiteral(" from ") + languageName(*sourceLanguage);
    return prompt + QStringLiteral(" into ") + target +
           QStringLiteral(
               ".\n\nRULES:\n- Respond ONLY with the translation. No quotes, no commentary, no explanations, no source "
               "text.\n- Preserve the meaning, tone, and register of the original.\n- Do NOT add or omit information.\n"
               "- If the text is already in ") +
           target + QStringLiteral(", return it unchanged.\n\nText:\n") + text;
}

// Cuts the front off `rest` until what remains fits into one chunk. Empty text gives an empty
// list, and a text that fits from the start is returned as it is, untrimmed. White space at the
// cuts is trimmed away, so joining the chunks does not restore the exact original.
QStringList LLMPrompts::splitIntoChunks(const QString& text) {
    // A mark counts only with white space after it, so the point in "3.14" is no sentence end. The
    // match includes that white space character, which puts the cut behind it.
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?]\\s"));
    QStringList chunks;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (rest.size() <= chunkSize) {
            chunks.append(rest);
            break;
        }
        const QString window = rest.left(chunkSize);
        qsizetype cut = -1;
        // The loop keeps the end of the last match, which makes the chunk as long as whole
        // sentences allow. If nothing matches, `cut` stays -1 and fails the next test.
        auto it = sentenceEnd.globalMatch(window);
        while (it.hasNext()) cut = it.next().capturedEnd();
        // A last sentence ending at 7200 is used as the cut. One ending at 3500 would leave a
        // chunk less than half full, so the last space in the window is taken instead, or the full
        // 8000 if there is none.
        if (cut <= chunkSize / 2) cut = cutAtBlank(window, chunkSize);
        chunks.append(rest.left(cut).trimmed());
        // The cut is at least 1, so `rest` gets shorter in every round and the loop ends. Trimming
        // here also ends it when only white space is left.
        rest = rest.mid(cut).trimmed();
    }
    return chunks;
}

QString LLMPrompts::truncateText(const QString& text) {
    if (text.size() <= titleInputLimit) return text;
    // The text is longer than the limit here, so index 2000 exists. A space exactly there keeps
    // all 2000 characters, and the word before it stays whole.
    return text.left(cutAtBlank(text, titleInputLimit)).trimmed();
}

QString LLMPrompts::extractFirstWords(const QString& text) {
    // Only the first words matter: collapse white space until one character past
    // the limit shows that the title must be cut, instead of over a whole hour of speech.
    QString collapsed;
    // A blank is only remembered and is written when another visible character follows. That drops
    // white space at both ends and reduces runs to one space: "  a \n b " gives "a b".
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingBlank = !collapsed.isEmpty();
            continue;
        }
        if (pendingBlank) collapsed += QLatin1Char(' ');
        pendingBlank = false;
        collapsed += c;
        // A remembered blank and a character can be added in one round, so the length here may go
        // from 50 to 52. Either way it passes the limit, which the test below needs to recognise a
        // longer text.
        if (collapsed.size() > fallbackTitleLimit) break;
    }
    // A text of exactly 50 characters gets no dots, and one of white space alone gives an empty
    // title.
    if (collapsed.size() <= fallbackTitleLimit) return collapsed;
    // Position 50 is inside the string, so a word that ends exactly at the limit is kept. The dots
    // come on top of the limit, for 53 characters at most.
    return collapsed.left(cutAtBlank(collapsed, fallbackTitleLimit)).trimmed() + QStringLiteral("...");
}

}  // namespace quillora
