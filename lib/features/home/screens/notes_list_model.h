#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include "features/home/screens/home_state.h"

namespace quillora {

// The home list as a list model, kept in step with `HomeState` row by row: a patched
// note is a `dataChanged` of its row, a note added at the top one inserted row, a
// selection or a transcribing mark a `dataChanged` of the rows it touches. Only a list
// that changes throughout (another project) is replaced, still as rows removed and
// inserted, never as a reset.
class NotesListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TitleRole,          // the stored title, empty when none
        TimeRole,           // the recording time as H:MM (hour without a leading zero)
        TranscriptRole,
        SummaryRole,
        HasTextRole,        // transcribed with a transcript that is not empty
        HasAudioRole,
        HasSummaryRole,
        DurationRole,       // "M:SS" or "H:MM:SS"; empty for a text note, which has no length
        IsPinnedRole,
        ProviderRole,       // the engine's short name, empty when it has none
        ProjectIdRole,
        ProjectIconRole,    // empty when the project is not known to the list
        ProjectColorRole,   // a colour, or an invalid value without a known project
        SelectedRole,
        TranscribingRole,
        HasTaskRole,
        CanRewriteRole,
        IsTextNoteRole,     // typed or pasted text rather than a recording
        ProviderKeyRole,    // the catalogue key of that short name when it is a word, else empty
    };

    explicit NotesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(notes_.size()); }

    // Brings the rows in line with `state`, announcing only what changed.
    void sync(const HomeState& state);

    // The row of a note, or -1.
    Q_INVOKABLE int rowOf(const QString& noteId) const;
    Q_INVOKABLE QString noteIdAt(int row) const;

signals:
    void countChanged();

private:
    void syncNotes(const QList<VoiceNote>& next);
    void announceIds(const QSet<QString>& ids, const QList<int>& roles);
    static bool sameShown(const VoiceNote& a, const VoiceNote& b);
    static QSet<QString> changedIds(const QSet<QString>& before, const QSet<QString>& after);

    QList<VoiceNote> notes_;
    QSet<QString> selected_;
    QSet<QString> transcribing_;
    QSet<QString> withTasks_;
    QHash<QString, ProjectModel> projects_;
    mutable QHash<QString, int> rows_;
    mutable bool rowsValid_ = false;
};

}  // namespace quillora
