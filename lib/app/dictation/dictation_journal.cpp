/*
 * Keeps one small JSON file in a recording's folder, naming the recording under way and its start
 * time. There is one entry per folder: begin() replaces the previous one, end() removes it only
 * while it names the given recording, and read() returns nothing when it is missing or unusable.
 */
#include "app/dictation/dictation_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quillora {

namespace {
QString journalIn(const QString& directory) { return QDir(directory).filePath(DictationJournal::fileName); }
}  // namespace

bool DictationJournal::begin(const Entry& entry) {
    // QSaveFile replaces the target only on commit(), so an interrupted write leaves the previous
    // entry whole.
    QSaveFile file(journalIn(QFileInfo(entry.audioPath).absolutePath()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QJsonObject json{{QStringLiteral("audioPath"), entry.audioPath},
                           {QStringLiteral("startedAt"), entry.startedAt.toMSecsSinceEpoch()}};
    file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return file.commit();
}

void DictationJournal::end(const QString& audioPath) {
    const QString directory = QFileInfo(audioPath).absolutePath();
    const std::optional<Entry> entry = read(directory);
    // Ending "a.wav" while the entry names "b.wav" in the same folder leaves the entry alone.
    if (entry && QFileInfo(entry->audioPath).absoluteFilePath() == QFileInfo(audioPath).absoluteFilePath())
        QFile::remove(journalIn(directory));
}

std::optional<DictationJournal::Entry> DictationJournal::read(const QString& directory) {
    QFile file(journalIn(directory));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Malformed JSON yields an empty object, so its path is empty and the entry counts as absent.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QString path = json.value(QStringLiteral("audioPath")).toString();
    if (path.isEmpty()) return std::nullopt;
    // A missing start time reads as 0, the epoch of 1970.
    return Entry{path, QDateTime::fromMSecsSinceEpoch(qint64(json.value(QStringLiteral("startedAt")).toDouble()))};
}

}  // namespace quillora
