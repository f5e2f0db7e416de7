#include "core/services/transcription/whisper/whisper_model.h"

#include <QtGlobal>
#include <cmath>

namespace quillora {

namespace {

struct Entry {
    WhisperModel model;
    const char* name;
    const char* fileId;
    qint64 size;
};

// Sizes of the published ggml files. Their SHA-256 digests are not listed: a wrong digest
// would refuse every download, so the transfer checks the announced size instead.
constexpr Entry kEntries[] = {
    {WhisperModel::none, "none", "", 0},
    {WhisperModel::tiny, "tiny", "tiny", 77691713},
    {WhisperModel::base, "base", "base", 147951465},
    {WhisperModel::small, "small", "small", 487601967},
    {WhisperModel::medium, "medium", "medium", 1533763059},
    {WhisperModel::largeV1, "largeV1", "large-v1", 3094623691},
    {WhisperModel::largeV2, "largeV2", "large-v2", 3094623691},
    {WhisperModel::largeV3, "largeV3", "large-v3", 3095033483},
    {WhisperModel::largeV3Turbo, "largeV3Turbo", "large-v3-turbo", 1624555275},
    {WhisperModel::largeV3TurboQ5, "largeV3TurboQ5", "large-v3-turbo-q5_0", 574041195},
};

const Entry& entry(WhisperModel model) {
    for (const Entry& e : kEntries)
        if (e.model == model) return e;
    return kEntries[0];
}

}  // namespace

const QList<WhisperModel>& WhisperModels::all() {
    static const QList<WhisperModel> models = [] {
        QList<WhisperModel> list;
        for (const Entry& e : kEntries) list.append(e.model);
        return list;
    }();
    return models;
}

QString WhisperModels::name(WhisperModel model) { return QString::fromLatin1(entry(model).name); }

QString WhisperModels::fileId(WhisperModel model) { return QString::fromLatin1(entry(model).fileId); }

qint64 WhisperModels::sizeBytes(WhisperModel model) { return entry(model).size; }

int WhisperModels::sizeMegabytes(WhisperModel model) {
    return static_cast<int>(std::llround(static_cast<double>(sizeBytes(model)) / 1048576.0));
}

std::optional<QString> WhisperModels::sha256(WhisperModel) { return std::nullopt; }

WhisperModel WhisperModels::resolve(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted == QLatin1String("large")) return WhisperModel::largeV3;
    for (const Entry& e : kEntries) {
        if (wanted == QLatin1String(e.name)) return e.model;
        // `none` names no file, so an empty setting does not pick it.
        if (*e.fileId && wanted == QLatin1String(e.fileId)) return e.model;
    }
    return WhisperModel::base;
}

QString WhisperModels::getPath(WhisperModel model, const QString& directory) {
    return directory + QStringLiteral("/ggml-") + fileId(model) + QStringLiteral(".bin");
}

QUrl WhisperModels::downloadUri(WhisperModel model, const QUrl& repositoryBase) {
    QString base = repositoryBase.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QStringLiteral("/whisper.cpp/resolve/main/ggml-") + fileId(model) + QStringLiteral(".bin"));
}

}  // namespace quillora
