/*
 * Finds recent notes that still need a summary and has them written one after another.
 * checkPendingSummarizations lets one run through at a time; _run picks the notes and obtains a
 * client, and _summarize records "pending", sends the transcript and records "success" or
 * "failed". The stored hash and attempt time link the runs: needsSummarization reads them to skip
 * notes that are up to date or were tried too recently.
 */
#include "app/summary_catch_up.h"

#include <QCryptographicHash>

#include "app/summary_client.h"
#include "core/utils/exception_text.h"
#include "core/services/security/vault_cipher.h"
#include "core/utils/logger.h"
#include "core/notes/models/voice_note.h"
#include "core/services/notes/notes_repository.h"

namespace quillora {

namespace {
void print(const QString& line) { Logger::print(QStringLiteral("[APP] ") + line); }
}  // namespace

SummaryCatchUp::SummaryCatchUp(NotesRepository& notes, AutoSummarize autoSummarize, ClientFactory clients, Clock clock)
    : notes_(notes), autoSummarize_(std::move(autoSummarize)), clients_(std::move(clients)), clock_(std::move(clock)) {}

QString SummaryCatchUp::transcriptHash(const QString& transcript) {
    return QString::fromLatin1(QCryptographicHash::hash(transcript.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool SummaryCatchUp::needsSummarization(const VoiceNote& note, const QDateTime& now) const {
    if (!note.transcript || note.transcript->isEmpty()) return false;
    if (VaultCipher::isEncrypted(note.transcript)) return false;
    // A matching hash alone is not enough, as it is also recorded for an attempt that fails; only
    // together with a summary does it mean up to date.
    if (note.hasSummary() && note.transcriptHash && *note.transcriptHash == transcriptHash(*note.transcript))
        return false;
    if (!note.lastSummaryAttemptAt) return true;
    // An attempt at 08:00 plus 21,600 seconds blocks the note until 14:00; at exactly 14:00 it may
    // be tried again. A transcript edited meanwhile waits as well.
    const QDateTime cooldownEnd = note.lastSummaryAttemptAt->addSecs(cooldownSeconds);
    if (now < cooldownEnd) {
        print(QStringLiteral("Poznámka ") + note.id + QStringLiteral(" je v cooldowne do ") +
              cooldownEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        return false;
    }
    return true;
}

QCoro::Task<void> SummaryCatchUp::checkPendingSummarizations() {
    if (running_) co_return;
    // Set before the first wait, so a call arriving while this one is suspended sees it. The catch
    // below makes sure the flag is released after a failure too.
    running_ = true;
    try {
        co_await _run();
    } catch (...) {
        print(QStringLiteral("Kontrola pending sumarizácií zlyhala: ") + Logger::sanitize(exceptionText(std::current_exception())));
    }
    running_ = false;
}

QCoro::Task<void> SummaryCatchUp::_run() {
    if (!autoSummarize_) co_return;
    const bool enabled = co_await autoSummarize_();
    if (!enabled) co_return;
    const QList<VoiceNote> active = co_await notes_.getActiveNotes();
    // One moment serves the whole run: the window, the cool-down checks and the recorded attempt
    // times.
    const QDateTime current = now();
    const QDateTime cutoff = current.addSecs(-windowSeconds);
    QList<VoiceNote> selected;
    for (const VoiceNote& note : active) {
        if (selected.size() >= maxNotes) break;
        if (note.createdAt > cutoff && needsSummarization(note, current)) selected.append(note);
    }
    if (selected.isEmpty()) co_return;
    print(QStringLiteral("Nájdených ") + QString::number(selected.size()) +
          QStringLiteral(" poznámok čakajúcich na sumarizáciu (max ") + QString::number(maxNotes) + QStringLiteral(")"));

    // Built only once notes are waiting, so an idle run needs neither a client nor a key.
    std::unique_ptr<SummaryClient> client = clients_ ? clients_() : nullptr;
    if (!client) co_return;
    const bool hasKey = co_await client->hasAnyApiKey();
    if (!hasKey) co_return;
    for (const VoiceNote& note : selected) co_await _summarize(*client, note, current);
}

QCoro::Task<void> SummaryCatchUp::_summarize(SummaryClient& client, VoiceNote note, QDateTime now) {
    const QString transcript = note.transcript.value_or(QString());
    const QString hash = transcriptHash(transcript);
    print(QStringLiteral("Spúšťam sumarizáciu pre ") + note.id + QStringLiteral(" (hash: ") + hash + QStringLiteral(")"));
    std::optional<QString> failure;
    try {
        // Recorded before the request, so the cool-down holds even if the program ends while the
        // answer is awaited.
        co_await notes_.updateSummaryStatus(note.id, QStringLiteral("pending"), now, hash);
        const QString language = note.transcriptionLanguage && !note.transcriptionLanguage->isEmpty()
                                     ? *note.transcriptionLanguage
                                     : QStringLiteral("sk");
        const LLMResponse response = co_await client.summarize(transcript, language);
        if (response.hasText()) {
            // The text goes in before the status. Should the status write fail, the note is marked
            // "failed" but keeps its summary.
            co_await notes_.updateSummary(note.id, *response.content());
            co_await notes_.updateSummaryStatus(note.id, QStringLiteral("success"));
            print(QStringLiteral("Sumarizácia dokončená pre ") + note.id);
            co_return;
        }
        failure = response.errorMessage().value_or(QString());
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    try {
        co_await notes_.updateSummaryStatus(note.id, QStringLiteral("failed"));
    } catch (...) {
        // The note stays "pending" and in its cool-down; the line below still reports it.
    }
    print(QStringLiteral("Sumarizácia zlyhala pre ") + note.id + QStringLiteral(": ") + Logger::sanitize(*failure));
}

}  // namespace quillora
