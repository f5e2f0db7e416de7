#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <memory>

#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"

namespace quillora::test {

// Whisper models kept in a test's own folder and fetched from a loopback host.
class WhisperModelFixtures {
public:
    // The bridge to the library (none loaded) with its models in `folder`.
    static std::unique_ptr<WhisperBridge> bridgeOver(const QString& folder);
    // Downloads from the owner account on `host` that accept a file only when it is `body`.
    static std::unique_ptr<ModelDownloadService> downloadsOf(QNetworkAccessManager& network, const QUrl& host,
                                                             const QByteArray& body);
};

}  // namespace quillora::test
