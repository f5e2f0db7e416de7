/*
 * Builds the Whisper bridge and the model download service for tests, with the folder, host and
 * expected content chosen by the caller.
 */
#include "support/whisper_model_fixtures.h"

#include <QCryptographicHash>

namespace quillora::test {

std::unique_ptr<WhisperBridge> WhisperModelFixtures::bridgeOver(const QString& folder) {
    return std::make_unique<WhisperBridge>(nullptr, [folder] { return folder; });
}

std::unique_ptr<ModelDownloadService> WhisperModelFixtures::downloadsOf(QNetworkAccessManager& network, const QUrl& host,
                                                                        const QByteArray& body) {
    // The digest is computed once from `body` and returned for every model, so the service expects
    // the same content whichever model is asked for.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    return std::make_unique<ModelDownloadService>(
        network, QUrl(host.toString() + QStringLiteral("/owner")),
        [digest](WhisperModel) -> std::optional<ModelDigest> { return ModelDigest{QCryptographicHash::Sha256, digest}; });
}

}  // namespace quillora::test
