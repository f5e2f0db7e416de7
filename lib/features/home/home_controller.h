#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <qcoro/qcorotask.h>

namespace quillora {

class NotesRepository;
class TranscriptionQueue;

// The home screen's state until the full notes list exists: the active notes' titles
// and transcripts, newest first as the store lists them, re-read after every change
// the transcription queue reports.
class HomeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY notesChanged)
public:
    HomeController(NotesRepository& notes, TranscriptionQueue* queue, QObject* parent = nullptr);

    // Each entry: "id", "title" (the display title) and "transcript" (may be empty).
    QVariantList notes() const { return notes_; }
    bool loaded() const { return loaded_; }
    QString lastError() const { return lastError_; }

    Q_INVOKABLE void refresh();
    QCoro::Task<void> reload();

signals:
    void notesChanged();

private:
    NotesRepository& repository_;
    QVariantList notes_;
    QString lastError_;
    bool loaded_ = false;
};

}  // namespace quillora
