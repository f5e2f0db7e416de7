#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// A small file beside a hotkey recording that says it is under way, from its start until
// its note and job are in the store. A process that dies in between (killed right after
// the key is released, say) leaves it behind, and the next start finishes the work.
class DictationJournal {
public:
    struct Entry {
        QString audioPath;
        QDateTime startedAt;
    };

    static inline const QString fileName = QStringLiteral(".dictation_in_progress.json");

    // Writes the entry into its recording's folder, replacing any older one.
    static bool begin(const Entry& entry);
    // Removes the folder's entry when it is the one of `audioPath`: a newer recording's stays.
    static void end(const QString& audioPath);
    // The entry left in `directory`, none when there is none or it cannot be read.
    static std::optional<Entry> read(const QString& directory);
};

}  // namespace quillora
