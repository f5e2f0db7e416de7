#pragma once

#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillora {

// The local Whisper models, in the order the pickers list them.
enum class WhisperModel { none, tiny, base, small, medium, largeV1, largeV2, largeV3, largeV3Turbo, largeV3TurboQ5 };

// The published digest of a model file: SHA-256 where the publisher gives one, else the
// SHA-1 of whisper.cpp's model list.
struct ModelDigest {
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    QString hex;  // lower case
    QString algorithmName() const { return algorithm == QCryptographicHash::Sha1 ? QStringLiteral("SHA-1") : QStringLiteral("SHA-256"); }
};

// What each model is on disk and where it comes from.
class WhisperModels {
public:
    static const QList<WhisperModel>& all();
    // The enumeration name ("largeV3Turbo"), as the settings store it.
    static QString name(WhisperModel model);
    // The file id ("large-v3-turbo"); empty for `none`.
    static QString fileId(WhisperModel model);
    // The published size of the model file in bytes; 0 for `none`.
    static qint64 sizeBytes(WhisperModel model);
    // The size as the pickers show it: bytes / 1,048,576, rounded.
    static int sizeMegabytes(WhisperModel model);
    // A model file shorter than this is a broken download: the fallback after a cloud
    // failure and the model manager both count only longer files as a model.
    static constexpr qint64 kMinimumFileBytes = 1000000;
    // Whether the file at `path` is there and long enough to be a whole model.
    static bool isWholeFile(const QString& path);

    // The expected digest of the file; every downloadable model has one.
    static std::optional<ModelDigest> digest(WhisperModel model);

    // The model a stored setting names: "large" is largeV3; otherwise the first model whose
    // name or file id equals the trimmed text; anything else is `base`.
    static WhisperModel resolve(const QString& text);
    // directory + "/ggml-" + file id + ".bin".
    static QString getPath(WhisperModel model, const QString& directory);
    // The model file in the public repository below `repositoryBase` (the hub's host and
    // the owner's account): base + "/whisper.cpp/resolve/main/ggml-" + file id + ".bin".
    static QUrl downloadUri(WhisperModel model, const QUrl& repositoryBase);
};

}  // namespace quillora
