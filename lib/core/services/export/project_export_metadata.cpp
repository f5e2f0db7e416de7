/*
 * Converts an archive's metadata to JSON and back. Writer and reader spell the same keys
 * separately, so a key renamed in one must be renamed in the other.
 */
#include "core/services/export/project_export_metadata.h"

#include "core/services/export/archive_json.h"
#include "core/services/llm/ordered_json.h"

namespace quillora {

QByteArray ProjectExportMetadata::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("version"), OrderedJson::string(version)},
        {QStringLiteral("exportedAt"), ArchiveJson::dateTime(exportedAt)},
        {QStringLiteral("projectId"), OrderedJson::string(projectId)},
        {QStringLiteral("projectName"), OrderedJson::string(projectName)},
        {QStringLiteral("notesCount"), OrderedJson::number(notesCount)},
        {QStringLiteral("includesAudio"), ArchiveJson::boolean(includesAudio)},
    });
}

// The first bad key throws, so no half-filled value is returned; keys not named here are ignored.
ProjectExportMetadata ProjectExportMetadata::fromJson(const QJsonObject& json) {
    ProjectExportMetadata m;
    // Any string passes: the version is not compared with the one this code writes.
    m.version = ArchiveJson::requireString(json, QStringLiteral("version"));
    m.exportedAt = ArchiveJson::requireDateTime(json, QStringLiteral("exportedAt"));
    m.projectId = ArchiveJson::requireString(json, QStringLiteral("projectId"));
    m.projectName = ArchiveJson::requireString(json, QStringLiteral("projectName"));
    m.notesCount = ArchiveJson::requireInteger(json, QStringLiteral("notesCount"));
    m.includesAudio = ArchiveJson::requireBool(json, QStringLiteral("includesAudio"));
    return m;
}

}  // namespace quillora
