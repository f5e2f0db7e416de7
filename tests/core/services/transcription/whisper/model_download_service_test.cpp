/*
 * Runs model downloads against a loopback host and judges them by the files left on disk, the
 * Range header sent and the progress reported. Bytes gather in a ".part" file beside the model and
 * take the model's name once the transfer is whole and its digest, if one is known, agrees. A
 * failed transfer removes the partial file, while a cancelled one leaves it for the next attempt
 * to resume. The fixture shares one server, bridge and service; start() hands back the running
 * task so that a test can cancel or overlap it, and download() waits for the end.
 */
#include "core/services/transcription/whisper/checksum_mismatch_exception.h"
#include "core/services/transcription/whisper/model_download_exception.h"
#include "core/services/transcription/whisper/model_download_service.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "l10n/l10n_delegate.h"
#include "servers/loopback_http_server.h"
#include "support/frame_probe.h"
#include "support/task_waiter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;

// One progress call. total and fraction are empty while the length is unknown; otherwise fraction
// is received / total, as in 1000 / 5000 = 0.2.
struct Report {
    qint64 received;
    std::optional<qint64> total;
    std::optional<double> fraction;
};

// A download service against a loopback model host, with models in a temporary folder.
class ModelDownloadTest : public ::testing::Test {
protected:
    ModelDownloadTest() {
        EXPECT_TRUE(server.listen());
        const QString models = dir.path();
        bridge = std::make_unique<WhisperBridge>(nullptr, [models] { return models; });
        // The digest is looked up through the fixture at call time, so a test can set or change it
        // after the service exists. An empty one means the transfer is accepted without a check.
        service = std::make_unique<ModelDownloadService>(network, QUrl(server.baseUrl().toString() + "/owner"),
                                                         [this](WhisperModel) -> std::optional<ModelDigest> {
                                                             if (!digest) return std::nullopt;
                                                             return ModelDigest{digestAlgorithm, *digest};
                                                         });
        // The letters repeat every 26 bytes, so a piece joined at the wrong offset shows: byte
        // 1000 is 'm' (1000 % 26 = 12), not the 'a' of byte 0.
        for (int i = 0; i < 5000; ++i) body.append(static_cast<char>('a' + i % 26));
    }

    QString target() { return bridge->getPath(WhisperModel::tiny); }
    QString partial() { return target() + ".part"; }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The task starts running when it is created, so a test can act on the transfer before it
    // awaits the result. Reports of later downloads in the same test are appended to the earlier
    // ones.
    QCoro::Task<bool> start() {
        return service->downloadModel(WhisperModel::tiny, *bridge, [this](qint64 r, std::optional<qint64> t, std::optional<double> f) {
            reports.push_back({r, t, f});
        });
    }
    bool download() { return TaskWaiter::wait(start()); }
    // Turns a standard exception into its text. A success gives a marker text instead, so that the
    // caller's comparison fails and shows it.
    QString failure() {
        try {
            download();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<no failure>");
    }
    // The failure of a download as a German interface tells it.
    QString germanFailure() {
        try {
            download();
        } catch (const ModelDownloadException& e) {
            return e.text(lookupL10n("de"));
        }
        return QStringLiteral("<no download failure>");
    }
    // A 206 answer with the rest of the file. The last position is inclusive: from 1000 in 5000
    // bytes gives "bytes 1000-4999/5000" and a body of 4000 bytes.
    static Response partialContent(const QByteArray& whole, qint64 from) {
        Response r;
        r.status = 206;
        r.body = whole.mid(from);
        r.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + "-" + QByteArray::number(whole.size() - 1) +
                                               "/" + QByteArray::number(whole.size())});
        return r;
    }

    QTemporaryDir dir;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
    std::unique_ptr<WhisperBridge> bridge;
    // Declared after the network manager and the bridge, so it is destroyed before them.
    std::unique_ptr<ModelDownloadService> service;
    std::optional<QString> digest;
    QCryptographicHash::Algorithm digestAlgorithm = QCryptographicHash::Sha256;
    std::vector<Report> reports;
    QByteArray body;
};

TEST_F(ModelDownloadTest, FreshDownloadLandsUnderTheFinalName) {
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);
    EXPECT_FALSE(QFileInfo::exists(partial()));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path(), "/owner/whisper.cpp/resolve/main/ggml-tiny.bin");
    EXPECT_TRUE(server.requests()[0].header("range").isEmpty());
    // One report at the start and one at the end are certain; how many come between depends on how
    // the bytes arrive.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().received, 0);
    EXPECT_EQ(reports.front().total, 5000);
    EXPECT_EQ(reports.front().fraction, 0.0);
    EXPECT_EQ(reports.back().received, 5000);
    EXPECT_EQ(reports.back().fraction, 1.0);
    EXPECT_FALSE(service->currentModel());
}

TEST_F(ModelDownloadTest, EmptyPartialFileIsRewrittenWithoutARange) {
    // Zero bytes are nothing to resume, so the file's existence alone must not lead to a range
    // request.
    write(partial(), {});
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_TRUE(server.requests()[0].header("range").isEmpty());
    EXPECT_EQ(read(target()), body);
}

TEST_F(ModelDownloadTest, PartialFileIsResumedWithARange) {
    write(partial(), body.left(1000));
    server.respondAlways(partialContent(body, 1000));
    EXPECT_TRUE(download());
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=1000-");
    EXPECT_EQ(read(target()), body);
    EXPECT_EQ(reports.front().received, 1000);
    // The total is that of the whole model, 5000, not the 4000 bytes this answer carries.
    EXPECT_EQ(reports.front().total, 5000);
    EXPECT_DOUBLE_EQ(*reports.front().fraction, 0.2);
    EXPECT_EQ(reports.back().received, 5000);
    EXPECT_EQ(reports.back().total, 5000);
    EXPECT_EQ(reports.back().fraction, 1.0);
}

TEST_F(ModelDownloadTest, ServerIgnoringTheRangeStartsOver) {
    // A run of 'x' is unlike the start of the body, so anything kept from the old partial file
    // would show in the comparison.
    write(partial(), QByteArray(1000, 'x'));
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);
    // A 200 answer brings the whole file, so the count restarts at 0 and not at the 1000 bytes on
    // disk.
    EXPECT_EQ(reports.front().received, 0);
    EXPECT_EQ(reports.front().total, 5000);
    EXPECT_EQ(reports.front().fraction, 0.0);
}

TEST_F(ModelDownloadTest, ResumeAtTheWrongByteIsRefused) {
    write(partial(), body.left(1000));
    // Byte 1000 was asked for, but the answer starts at 0; appending it would make a file of 6000
    // bytes.
    server.respondAlways(partialContent(body, 0));
    EXPECT_EQ(failure(), "The server resumed at byte 0 instead of 1000");
    // The first failure removed the partial file. Without a new one the next request would carry
    // no range that could be answered wrongly.
    write(partial(), body.left(1000));
    EXPECT_EQ(germanFailure(), QString::fromUtf8("Die Verbindung zum Server ist fehlgeschlagen"));
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(partial()));
}

TEST_F(ModelDownloadTest, UnknownLengthReportsNoTotalUntilTheEnd) {
    Response r = Response::text(200, body);
    r.omitContentLength = true;
    server.respondAlways(r);
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);
    // i + 1 < size() leaves out the last report and, unlike i < size() - 1, does not wrap around
    // for an empty list.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_FALSE(reports[i].total);
        EXPECT_FALSE(reports[i].fraction);
    }
    EXPECT_EQ(reports.back().fraction, 1.0);
}

TEST_F(ModelDownloadTest, BrokenTransfersLeaveNoModelBehind) {
    const struct {
        const char* name;
        Response response;
        const char* messageStart;
    } cases[] = {
        {"404", Response::text(404, "Not Found"), "HTTP 404 while downloading the model"},
        {"500", Response::text(500, "oops"), "HTTP 500 while downloading the model"},
        {"truncated", [this] { Response r = Response::text(200, body); r.behaviour = LoopbackHttpServer::Behaviour::truncate; return r; }(),
         "Download "},
        {"dropped", Response::dropped(), "Download interrupted: "},
    };
    for (const auto& c : cases) {
        // Each case starts with 10 bytes on disk, which shows that a failure also removes what an
        // earlier attempt had saved.
        write(partial(), body.left(10));
        server.respondAlways(c.response);
        const QString message = failure();
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.messageStart))) << c.name << ": " << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(partial())) << c.name;
        // An empty currentModel means that the service is free again after the failure.
        EXPECT_FALSE(service->currentModel()) << c.name;
    }
}

// The server's refusal is told in the interface's language by its status; a failure of
// another cause keeps its own words.
TEST_F(ModelDownloadTest, ARefusedTransferIsToldByItsStatusInTheInterfaceLanguage) {
    server.respondAlways(Response::text(404, "Not Found"));
    std::optional<ModelDownloadException> refused;
    try {
        download();
    } catch (const ModelDownloadException& e) {
        refused = e;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->httpStatus(), 404);
    EXPECT_EQ(refused->text(lookupL10n("sk")), QString::fromUtf8("HTTP 404 pri sťahovaní modelu"));
    EXPECT_EQ(refused->text(lookupL10n("de")), QString::fromUtf8("HTTP 404 beim Herunterladen des Modells"));
    // A failure of another cause is told by that cause, never in its English log words.
    const ModelDownloadException dropped(ModelDownloadException::Cause::connectionFailed,
                                         QStringLiteral("Download interrupted: x"), QUrl());
    EXPECT_FALSE(dropped.httpStatus());
    EXPECT_EQ(dropped.text(lookupL10n("sk")), QString::fromUtf8("Spojenie so serverom zlyhalo"));
    EXPECT_EQ(dropped.text(lookupL10n("de")), QString::fromUtf8("Die Verbindung zum Server ist fehlgeschlagen"));
}

TEST_F(ModelDownloadTest, OlderModelFileIsReplacedOnlyByAWholeOne) {
    write(target(), "old model");
    Response truncated = Response::text(200, body);
    truncated.behaviour = LoopbackHttpServer::Behaviour::truncate;
    server.respondAlways(truncated);
    failure();
    EXPECT_EQ(read(target()), "old model");
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);
}

TEST_F(ModelDownloadTest, DigestIsCheckedAfterTheTransfer) {
    digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);

    QFile::remove(target());
    // The right length for SHA-256 in hex, 64 digits, but not the digest of the body.
    digest = QString(64, QLatin1Char('0'));
    try {
        download();
        ADD_FAILURE() << "accepted";
    } catch (const ChecksumMismatchException& e) {
        EXPECT_EQ(e.message(), "ChecksumMismatchException: Model tiny checksum mismatch. Expected: " + *digest +
                                   ", got: " + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    }
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(partial()));
}

TEST_F(ModelDownloadTest, ASha1DigestIsCheckedLikeASha256One) {
    digestAlgorithm = QCryptographicHash::Sha1;
    digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex());
    server.respondAlways(Response::text(200, body));
    EXPECT_TRUE(download());
    EXPECT_EQ(read(target()), body);

    QFile::remove(target());
    body[17] = '#';  // one changed byte
    server.respondAlways(Response::text(200, body));
    // The length is still 5000 and the digest still that of the unchanged body, so a check of the
    // length alone would let this file through.
    EXPECT_THROW(download(), ChecksumMismatchException);
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(partial()));
}

// The file is checked while it is still the partial file, so an unverified download never
// takes the model's name, and a model that was there stays until a verified one replaces it.
TEST_F(ModelDownloadTest, AMismatchedDownloadNeverReplacesTheModelFile) {
    write(target(), "model that was there");
    digest = QString(64, QLatin1Char('0'));
    server.respondAlways(Response::text(200, body));
    EXPECT_THROW(download(), ChecksumMismatchException);
    EXPECT_EQ(read(target()), "model that was there");
    EXPECT_FALSE(QFileInfo::exists(partial()));
}

// A transfer that ended just before its check leaves a whole partial file; the server
// answers its range with 416, and the digest decides.
TEST_F(ModelDownloadTest, AWholePartialFileIsCheckedAndUsed) {
    Response whole;
    whole.status = 416;
    // The part after the slash is the full length on the server. It equals the 5000 bytes already
    // on disk, so there is nothing left to fetch.
    whole.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes */5000")));
    server.respondAlways(whole);
    digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());

    write(partial(), body);
    EXPECT_TRUE(download());
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=5000-");
    EXPECT_EQ(read(target()), body);
    EXPECT_FALSE(QFileInfo::exists(partial()));
    EXPECT_EQ(reports.back().received, 5000);
    EXPECT_EQ(reports.back().fraction, 1.0);

    QFile::remove(target());
    QByteArray damaged = body;
    // The length still matches, so this file gets as far as the digest check and is refused there.
    damaged[100] = '#';
    write(partial(), damaged);
    EXPECT_THROW(download(), ChecksumMismatchException);
    EXPECT_FALSE(QFileInfo::exists(target()));
    EXPECT_FALSE(QFileInfo::exists(partial()));

    // A 416 that names another length is a failure like any other status.
    write(partial(), body.left(3000));
    // 3000 bytes on disk against the 5000 named by the server is not a whole file, so the status
    // is reported and not a checksum mismatch.
    EXPECT_EQ(failure(), "HTTP 416 while downloading the model");
    EXPECT_FALSE(QFileInfo::exists(partial()));
}

TEST_F(ModelDownloadTest, EveryDownloadableModelHasAPublishedDigest) {
    for (WhisperModel model : WhisperModels::all()) {
        const std::optional<ModelDigest> expected = WhisperModels::digest(model);
        if (model == WhisperModel::none) {
            EXPECT_FALSE(expected);
            continue;
        }
        ASSERT_TRUE(expected) << WhisperModels::name(model).toStdString();
        EXPECT_EQ(expected->algorithm, QCryptographicHash::Sha1);
        // SHA-1 gives 20 bytes, so 40 hex digits; the pattern takes lowercase alone, the form
        // toHex() produces.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(expected->hex).hasMatch()) << expected->hex.toStdString();
    }
}

TEST_F(ModelDownloadTest, AStalledTransferEndsWithAClearError) {
    // The limit is on silence, not on the whole transfer; 400 ms keeps the cases short.
    service->setStallTimeout(400);
    Response trickle = Response::text(200, QByteArray(400000, 'm'));
    // Sends the first 200000 of the 400000 bytes and then goes silent, which is the point the
    // cancel tests below wait for.
    trickle.behaviour = LoopbackHttpServer::Behaviour::trickle;
    const struct {
        const char* name;
        Response response;
    } cases[] = {{"no answer", Response::stalled()}, {"stops mid-body", trickle}};
    for (const auto& c : cases) {
        server.respondAlways(c.response);
        const QString message = failure();
        EXPECT_TRUE(message.startsWith("Download stalled: no data received for ")) << c.name << ": " << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(partial())) << c.name;
        EXPECT_FALSE(service->currentModel()) << c.name;
    }
    // The user is told the seconds waited (at least one), in the interface's language.
    server.respondAlways(Response::stalled());
    EXPECT_EQ(germanFailure(), QString::fromUtf8("Der Server hat nicht innerhalb von 1 s geantwortet"));
}

TEST_F(ModelDownloadTest, CancellingATransferLeavesTheNextOneAlone) {
    QByteArray big(400000, 'm');
    // A period of 23 does not divide 200000 (the remainder is 15), so the second half starts with
    // 'p', not 'a', and a wrongly joined file would differ from big.
    for (int i = 0; i < big.size(); ++i) big[i] = char('a' + i % 23);
    Response trickle = Response::text(200, big);
    trickle.behaviour = LoopbackHttpServer::Behaviour::trickle;
    server.respondAlways(trickle);
    auto cancelled = start();
    // The exact size matters: the answer prepared for the next transfer begins at byte 200000, and
    // another partial size would be refused as a resume at the wrong byte.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partial()).size() == 200000; }, 10000));
    service->cancel();

    // The next transfer starts before the cancelled one has unwound.
    server.respondAlways(partialContent(big, 200000));
    // Both tasks are alive from here. As it ends, the cancelled one must not remove the partial
    // file or clear the state that now belongs to the new transfer.
    auto next = start();
    EXPECT_FALSE(TaskWaiter::wait(std::move(cancelled)));
    EXPECT_TRUE(TaskWaiter::wait(std::move(next)));
    EXPECT_EQ(read(target()), big);
    EXPECT_FALSE(QFileInfo::exists(partial()));
    EXPECT_FALSE(service->currentModel());
}

TEST_F(ModelDownloadTest, CancelKeepsWhatArrivedAndTheNextAttemptResumes) {
    QByteArray big(400000, 'm');
    Response trickle = Response::text(200, big);
    trickle.behaviour = LoopbackHttpServer::Behaviour::trickle;
    server.respondAlways(trickle);

    auto task = start();
    // Wait until bytes have reached the partial file, then cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partial()).size() == 200000; }, 10000));
    EXPECT_EQ(service->currentModel(), "tiny");
    service->cancel();
    // cancel() frees the service at once, before the cancelled task has been awaited.
    EXPECT_FALSE(service->currentModel());
    EXPECT_FALSE(TaskWaiter::wait(std::move(task)));
    EXPECT_EQ(QFileInfo(partial()).size(), 200000);
    EXPECT_FALSE(QFileInfo::exists(target()));

    // Makes index 0 below the resuming request and not the cancelled one.
    server.clearRequests();
    server.respondAlways(partialContent(big, 200000));
    EXPECT_TRUE(download());
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=200000-");
    EXPECT_EQ(read(target()), big);
}

TEST_F(ModelDownloadTest, CancelBeforeAnyAnswerKeepsThePartialFile) {
    write(partial(), body.left(1000));
    server.respondAlways(Response::stalled());
    auto task = start();
    // The cancel comes after the request has arrived and before an answer. A transfer error at
    // this point would remove the 1000 bytes; a cancel must keep them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000));
    service->cancel();
    EXPECT_FALSE(TaskWaiter::wait(std::move(task)));
    EXPECT_EQ(read(partial()), body.left(1000));
}

TEST_F(ModelDownloadTest, ASecondRequestWhileOneRunsIsRefusedAndHarmless) {
    Response slow = Response::text(200, body);
    // Keeps the first download open while the second is asked for.
    slow.delayMs = 300;
    server.respondAlways(slow);
    auto first = start();
    std::vector<Report> secondReports;
    // Another model is asked for, so the refusal is not about the same file: one service runs one
    // download at a time. It shows as false, with no report and no request.
    const bool second = TaskWaiter::wait(service->downloadModel(
        WhisperModel::base, *bridge, [&](qint64 r, std::optional<qint64> t, std::optional<double> f) { secondReports.push_back({r, t, f}); }));
    EXPECT_FALSE(second);
    EXPECT_TRUE(secondReports.empty());
    EXPECT_TRUE(TaskWaiter::wait(std::move(first)));
    EXPECT_EQ(read(target()), body);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(bridge->getPath(WhisperModel::base)));
}

// A caller that follows one download to its end; its frame lives as long as the download's.
QCoro::Task<void> follow(ModelDownloadService& service, WhisperBridge& bridge, int* liveFrames, QString* outcome) {
    // Lives in the coroutine's frame, so the counter is 1 while the download is awaited and 0 once
    // the frame is gone, by finishing or by being destroyed.
    const FrameProbe probe(*liveFrames);
    try {
        auto downloading = service.downloadModel(WhisperModel::tiny, bridge, {});
        *outcome = co_await downloading ? QStringLiteral("downloaded") : QStringLiteral("not downloaded");
    } catch (const ModelDownloadException&) {
        *outcome = QStringLiteral("failed");
    }
}

// The service, or the network its reply belongs to, goes while a download waits for the
// reply, before the event loop runs again: the download ends there and then, its frame
// with it, and the service is free for the next one.
TEST_F(ModelDownloadTest, ADownloadWaitingForItsReplyEndsWhenTheServiceOrTheNetworkGoes) {
    enum class Going { serviceAfterACancel, service, network };
    struct Case {
        const char* name;
        Going going;
        // A service that goes away ends the download like a cancel, with false; a lost network
        // ends it with a ModelDownloadException.
        QString outcome;
    } cases[] = {
        {"the service, after a cancel", Going::serviceAfterACancel, "not downloaded"},
        {"the service, while the transfer runs", Going::service, "not downloaded"},
        {"the network manager", Going::network, "failed"},
    };
    server.respondAlways(Response::stalled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto net = std::make_unique<QNetworkAccessManager>();
        // Own objects per case instead of the fixture's, because the test destroys them while the
        // transfer is open.
        auto downloads = std::make_unique<ModelDownloadService>(*net, QUrl(server.baseUrl().toString() + "/owner"));
        int liveFrames = 0;
        QString outcome;
        // The returned task is dropped, yet the coroutine goes on, so its end is seen through the
        // two pointers.
        follow(*downloads, *bridge, &liveFrames, &outcome);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000));
        ASSERT_EQ(liveFrames, 1);
        // No event loop runs between cancel() and the reset below, so the service is destroyed
        // before the loop can deliver anything the cancel left pending.
        if (c.going == Going::serviceAfterACancel) downloads->cancel();
        if (c.going == Going::network) {
            // Destroying the manager destroys the replies it owns, while the service lives on and
            // must notice the loss.
            net.reset();
            EXPECT_FALSE(downloads->currentModel()) << "the service stays busy with a download that cannot end";
        } else {
            downloads.reset();
        }
        EXPECT_EQ(liveFrames, 0) << "the download's frame was left suspended";
        // A frame left behind is not let run on into what has gone.
        if (liveFrames != 0) continue;
        EXPECT_EQ(outcome, c.outcome);
        // Whatever the event loop still holds for the download finds it ended.
        QTest::qWait(20);
        EXPECT_EQ(liveFrames, 0);
    }
}

}  // namespace
}  // namespace quillora::test
