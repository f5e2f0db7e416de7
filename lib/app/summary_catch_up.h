#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quillora {

class NotesRepository;
class SummaryClient;
struct VoiceNote;

// Writes the summaries that automatic summarising missed: at most 3 active notes of the
// last 24 hours whose summary is missing or no longer matches their transcript, none
// tried within the last 6 hours. Notes whose transcript is stored encrypted are left
// alone (their text cannot be sent), and one run at a time: a run asked for while one
// works does nothing.
class SummaryCatchUp {
public:
    static constexpr int maxNotes = 3;
    static constexpr qint64 windowSeconds = 86'400;
    static constexpr qint64 cooldownSeconds = 21'600;

    using Clock = std::function<QDateTime()>;
    using AutoSummarize = std::function<QCoro::Task<bool>()>;
    using ClientFactory = std::function<std::unique_ptr<SummaryClient>()>;

    SummaryCatchUp(NotesRepository& notes, AutoSummarize autoSummarize, ClientFactory clients, Clock clock = {});

    // Catches all of its failures and prints them.
    QCoro::Task<void> checkPendingSummarizations();
    bool isRunning() const { return running_; }

    // The MD5 of the transcript's UTF-8 bytes in lower-case hex.
    static QString transcriptHash(const QString& transcript);
    bool needsSummarization(const VoiceNote& note, const QDateTime& now) const;

private:
    QCoro::Task<void> _run();
    QCoro::Task<void> _summarize(SummaryClient& client, VoiceNote note, QDateTime now);
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    NotesRepository& notes_;
    AutoSummarize autoSummarize_;
    ClientFactory clients_;
    Clock clock_;
    bool running_ = false;
};

}  // namespace quillora
