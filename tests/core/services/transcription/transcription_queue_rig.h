/*
 * Sets up a transcription queue over a real database file and gives tests short calls to enqueue,
 * wait and read back. The queue gets pointers to the rig's members; the statuses it announces
 * collect in events and the texts it copies in clipboard. A result can so be checked in the stored
 * row, in the announcements and in the fakes. The notes source reaches the queue through init, so
 * a test that leaves init out runs the queue without one.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/services/transcription/transcription_queue.h"
#include "fake_audio_transcriber.h"
#include "fake_transcription_note_store.h"
#include "fake_transcription_settings.h"
#include "qt_test_printers.h"
#include "support/coro_wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include "support/queue_drain.h"

namespace quillora::test {

inline void PrintTo(const TranscriptionStatus& s, std::ostream* os) {
    *os << s.toString().toStdString() << " error=" << s.error.value_or("-").toStdString()
        << " provider=" << s.provider.value_or("-").toStdString();
}

// A queue over a database file in a temporary folder, with fake engine, notes and settings.
class TranscriptionQueueRig {
public:
    // A given path opens a file left by another rig or by a killed child process; otherwise the
    // file lies in this rig's own folder.
    explicit TranscriptionQueueRig(QString databasePath = {})
        : path(databasePath.isEmpty() ? dir.filePath("quillora.db") : databasePath),
          database([p = path] { return p; }) {
        makeQueue();
    }

    void makeQueue() {
        queue = std::make_unique<TranscriptionQueue>(TranscriptionQueue::Dependencies{
            &database, &settings, [this]() -> AudioTranscriber* { return &transcriber; },
            [this](const QString& text) {
                // Read at each copy, so a test can switch the failure on while the queue is
                // running.
                if (clipboardFails) throw std::runtime_error("clipboard unavailable");
                clipboard.append(text);
            }});
        QObject::connect(queue.get(), &TranscriptionQueue::statusStream,
                         [this](const TranscriptionStatus& s) { events.append(s); });
    }

    static QString audioOf(const QString& noteId) { return QStringLiteral("/rec/%1.m4a").arg(noteId); }

    // Adds the note to the fake store and answers what enqueue needs of it.
    TranscriptionQueue::NoteToTranscribe note(const QString& id, qint64 durationMicros = 5'000'000,
                                              std::optional<QString> projectId = std::nullopt) {
        notes.notes.insert(id, {id, std::nullopt, projectId});
        return {id, audioOf(id), durationMicros};
    }

    void init() { waitForTask(queue->init(&notes)); }
    // Puts the note into the fake store anew, replacing an earlier entry and its transcript. It
    // waits for the queue's answer, not for the transcription.
    bool enqueue(const QString& id, TranscriptionQueue::EnqueueOptions options = {}) {
        return waitForTask(queue->enqueue(note(id), options));
    }
    // ASSERT_TRUE leaves just this function, so the calling test goes on to its own checks even
    // when draining failed.
    void waitDrained() { ASSERT_TRUE(waitForQueueDrained(*queue)) << "the queue did not finish"; }

    QList<TranscriptionJobStatus> statusesOf(const QString& noteId) const {
        QList<TranscriptionJobStatus> out;
        for (const auto& e : events)
            if (e.noteId == noteId) out.append(e.status);
        return out;
    }
    std::optional<TranscriptionStatus> last(const QString& noteId) const {
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            if (it->noteId == noteId) return *it;
        return std::nullopt;
    }
    std::optional<TranscriptionJob> row(const QString& noteId) { return waitForTask(database.getTranscriptionJobByNoteId(noteId)); }

    // The path is built from dir and the database from path, and members are initialised in the
    // order they are declared, so these three must keep their order.
    QTemporaryDir dir;
    QString path;
    AppDatabase database;
    FakeTranscriptionSettings settings;
    FakeAudioTranscriber transcriber;
    FakeTranscriptionNoteStore notes;
    QStringList clipboard;
    bool clipboardFails = false;
    QList<TranscriptionStatus> events;
    // Declared last and so destroyed first: it holds pointers to the members above, and its signal
    // writes into events.
    std::unique_ptr<TranscriptionQueue> queue;
};

}  // namespace quillora::test
