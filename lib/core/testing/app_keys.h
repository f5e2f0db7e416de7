#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace quillora {

// The fixed objectNames of controls that UI tests and the app's own code look up. QML sees
// them as the singleton `AppKeys` of the module "Quillora".
class AppKeys : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appRoot READ appRoot CONSTANT)
    Q_PROPERTY(QString noteTranscribeButton READ noteTranscribeButton CONSTANT)
    Q_PROPERTY(QString noteTranscribingButton READ noteTranscribingButton CONSTANT)
    Q_PROPERTY(QString noteTranscribeElapsed READ noteTranscribeElapsed CONSTANT)
    Q_PROPERTY(QString noteDeleteButton READ noteDeleteButton CONSTANT)
    Q_PROPERTY(QString selectionRenameButton READ selectionRenameButton CONSTANT)
    Q_PROPERTY(QString selectionDeleteButton READ selectionDeleteButton CONSTANT)
    Q_PROPERTY(QString selectionCancelButton READ selectionCancelButton CONSTANT)
    Q_PROPERTY(QString bootstrapErrorRoot READ bootstrapErrorRoot CONSTANT)
    Q_PROPERTY(QString bootstrapErrorText READ bootstrapErrorText CONSTANT)
    Q_PROPERTY(QString bootstrapErrorCopyButton READ bootstrapErrorCopyButton CONSTANT)

public:
    // The root view of the running application.
    static QString appRoot() { return QStringLiteral("quillora_app"); }
    static QString noteTranscribeButton() { return QStringLiteral("note_transcribe_button"); }
    static QString noteTranscribingButton() { return QStringLiteral("note_transcribing_button"); }
    static QString noteTranscribeElapsed() { return QStringLiteral("note_transcribe_elapsed"); }
    static QString noteDeleteButton() { return QStringLiteral("note_delete_button"); }
    static QString selectionRenameButton() { return QStringLiteral("selection_rename_button"); }
    static QString selectionDeleteButton() { return QStringLiteral("selection_delete_button"); }
    static QString selectionCancelButton() { return QStringLiteral("selection_cancel_button"); }
    static QString bootstrapErrorRoot() { return QStringLiteral("bootstrap_error_app"); }
    static QString bootstrapErrorText() { return QStringLiteral("bootstrap_error_text"); }
    static QString bootstrapErrorCopyButton() { return QStringLiteral("bootstrap_error_copy_button"); }

    // The key of a note's card in the notes list.
    Q_INVOKABLE static QString noteCard(const QString& noteId) { return QStringLiteral("note_card_") + noteId; }

    // Registers the singleton for QML (idempotent).
    static void registerQmlType();
};

}  // namespace quillora
