/*
 * Answers questions about the local models from one constant table: names, file ids, sizes,
 * digests, paths and download addresses. Most lookups go through entry(), which finds a model's
 * row, while resolve() goes the other way, from a stored text to a model. The local path and the
 * download address are built from the same file id, so both end in the same file name. Apart from
 * isWholeFile(), nothing here touches the disk.
 */
#include "core/services/transcription/whisper/whisper_model.h"

#include <QFileInfo>
#include <QtGlobal>
#include <cmath>

namespace quillora {

namespace {

// One row per model. The name is what settings store and the fileId is what file names contain, so
// changing either affects data that already exists outside the program.
struct Entry {
    WhisperModel model;
    const char* name;
    const char* fileId;
    qint64 size;
    const char* sha1;  // of the published file; empty for `none`
};

// Sizes of the published ggml files, and their SHA-1 digests as whisper.cpp's model list
// publishes them (no SHA-256 is published for these files). A downloaded file is checked
// against its digest before it takes the model's name.
constexpr Entry kEntries[] = {
    {WhisperModel::none, "none", "", 0, ""},
    {WhisperModel::tiny, "tiny", "tiny", 77691713, "bd577a113a864445d4c299885e0cb97d4ba92b5f"},
    {WhisperModel::base, "base", "base", 147951465, "465707469ff3a37a2b9b8d8f89f2f99de7299dac"},
    {WhisperModel::small, "small", "small", 487601967, "55356645c2b361a969dfd0ef2c5a50d530afd8d5"},
    {WhisperModel::medium, "medium", "medium", 1533763059, "fd9727b6e1217c2f614f9b698455c4ffd82463b4"},
    {WhisperModel::largeV1, "largeV1", "large-v1", 3094623691, "b1caaf735c4cc1429223d5a74f0f4d0b9b59a299"},
    {WhisperModel::largeV2, "largeV2", "large-v2", 3094623691, "0f4c8e34f21cf1a914c59d8b3ce882345ad349d6"},
    {WhisperModel::largeV3, "largeV3", "large-v3", 3095033483, "ad82bf6a9043ceed055076d0fd39f5f186ff8062"},
    {WhisperModel::largeV3Turbo, "largeV3Turbo", "large-v3-turbo", 1624555275, "4af2b29d7ec73d781377bfd1758ca957a807e941"},
    {WhisperModel::largeV3TurboQ5, "largeV3TurboQ5", "large-v3-turbo-q5_0", 574041195,
     "e050f7970618a659205450ad97eb95a18d69c9ee"},
};

// A value without a row falls back to the first one, so `none` has to stay at the top of the
// table.
const Entry& entry(WhisperModel model) {
    for (const Entry& e : kEntries)
        if (e.model == model) return e;
    return kEntries[0];
}

}  // namespace

// Built once, on first use, in table order and with `none` included; reordering the rows reorders
// this list.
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
    // For medium, 1533763059 / 1048576 is about 1462.71, which is shown as 1463.
    return static_cast<int>(std::llround(static_cast<double>(sizeBytes(model)) / 1048576.0));
}

bool WhisperModels::isWholeFile(const QString& path) {
    const QFileInfo file(path);
    // A fixed floor, not a comparison with sizeBytes(): 999,999 bytes fail and 1,000,000 pass,
    // whatever the model. A missing path or a directory fails as well.
    return file.isFile() && file.size() >= kMinimumFileBytes;
}

std::optional<ModelDigest> WhisperModels::digest(WhisperModel model) {
    const Entry& e = entry(model);
    // A row without a digest answers nullopt, so a caller cannot mistake an empty text for
    // something to compare with.
    if (!*e.sha1) return std::nullopt;
    return ModelDigest{QCryptographicHash::Sha1, QString::fromLatin1(e.sha1)};
}

// Letter case counts, surrounding blanks do not: " large-v3 " gives largeV3 by its file id, while
// "Large-v3" matches nothing and ends as `base`.
WhisperModel WhisperModels::resolve(const QString& text) {
    const QString wanted = text.trimmed();
    // Needs its own line because no row has "large" as its name or file id; without it the setting
    // would fall through to `base`.
    if (wanted == QLatin1String("large")) return WhisperModel::largeV3;
    for (const Entry& e : kEntries) {
        if (wanted == QLatin1String(e.name)) return e.model;
        // `none` names no file, so an empty setting does not pick it.
        if (*e.fileId && wanted == QLatin1String(e.fileId)) return e.model;
    }
    return WhisperModel::base;
}

// Only joins text, so the file need not exist: tiny in "/models" gives "/models/ggml-tiny.bin".
QString WhisperModels::getPath(WhisperModel model, const QString& directory) {
    return directory + QStringLiteral("/ggml-") + fileId(model) + QStringLiteral(".bin");
}

QUrl WhisperModels::downloadUri(WhisperModel model, const QUrl& repositoryBase) {
    // Every trailing slash is cut, so the joined address has exactly one before "whisper.cpp"
    // however the base was written.
    QString base = repositoryBase.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + QStringLiteral("/whisper.cpp/resolve/main/ggml-") + fileId(model) + QStringLiteral(".bin"));
}

}  // namespace quillora
