#pragma once

#include "core/services/transcription/whisper/whisper_model.h"
#include "core/utils/life_guard.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace quillora {

class WhisperBridge;

// Fetches one Whisper model file into the model folder. The body goes to "<file>.part"
// and takes the model's name only once it is whole and matches the model's published
// digest, so no unchecked file ever counts as a model, even after a crash. An existing
// partial file is resumed with a range request. One transfer at a time, each with its own
// state; a transfer that receives nothing for the stall time-out fails. A cancelled
// transfer keeps its partial file, any other failure leaves nothing behind. A download
// still waiting for its reply when the service goes, or when its reply goes first, is
// resumed then and ends, so that no frame stays suspended on a reply that is gone.
class ModelDownloadService {
public:
    // Received bytes, the total when known, the fraction when the total is known.
    using Progress = std::function<void(qint64 received, std::optional<qint64> total, std::optional<double> fraction)>;
    using DigestLookup = std::function<std::optional<ModelDigest>(WhisperModel)>;

    // `repositoryBase` is the hub host and owner account of the model repository.
    ModelDownloadService(QNetworkAccessManager& network, QUrl repositoryBase, DigestLookup digests = {});
    ~ModelDownloadService();

    // True when the model file is in place; false when another transfer runs or this one
    // was cancelled. Other failures throw (ModelDownloadException, ChecksumMismatchException).
    QCoro::Task<bool> downloadModel(WhisperModel model, WhisperBridge& bridge, Progress onProgress);
    // Stops the running transfer and keeps its partial file for the next attempt.
    void cancel();

    // The enumeration name of the model being transferred, if any.
    std::optional<QString> currentModel() const;

    static constexpr int kProgressIntervalMs = 120;
    static constexpr int kDefaultStallTimeoutMs = 60000;
    // How long a transfer may go without receiving a byte, connecting included.
    void setStallTimeout(int milliseconds) { _stallTimeoutMs = milliseconds; }

private:
    struct Transfer;
    struct ReplyEnd;
    void _handleHead(Transfer& transfer);
    void _write(Transfer& transfer);
    static void _closeSink(Transfer& transfer);
    static void _cleanUp(Transfer& transfer);
    void _finish(const std::shared_ptr<Transfer>& transfer);

    QNetworkAccessManager& _network;
    QUrl _repositoryBase;
    DigestLookup _digests;
    std::shared_ptr<Transfer> _current;
    // Every transfer started and not yet ended, the cancelled ones among them.
    std::vector<std::weak_ptr<Transfer>> _started;
    LifeGuard _life;
    int _stallTimeoutMs = kDefaultStallTimeoutMs;
};

}  // namespace quillora
