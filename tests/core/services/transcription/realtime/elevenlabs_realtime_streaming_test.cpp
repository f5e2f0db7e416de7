/*
 * Takes a realtime transcription session through connecting, streaming, committing and claiming
 * the result, and through the ways it can fail. One fixture talks over a real WebSocket to a test
 * server, while the other hands the service scripted sockets, so that a test decides when a
 * connection opens and what arrives on it. Both record `stateChanged` from the construction of the
 * fixture, which lets tests check the published sequence as well as the final state. Frames and
 * timers need a running event loop, so tests wait through `TaskWaiter` or `QTest::qWait` before
 * they look at the outcome.
 */
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "core/services/audio/io_realtime_web_socket.h"
#include "scripted_realtime_web_socket.h"
#include "servers/realtime_transcription_server.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

using Status = ElevenLabsRealtimeStatus;

// The service asks for its key through a coroutine. Taking the key by value keeps it in the
// coroutine's own frame, so no reference to a caller's temporary is left behind.
QCoro::Task<std::optional<QString>> keyOf(std::optional<QString> key) { co_return key; }

// Every status published, in order.
QList<Status> statuses(const QSignalSpy& spy) {
    // Only the status is kept, so a new transcript under an unchanged status appears as a repeated
    // entry.
    QList<Status> out;
    for (const auto& args : spy) out.append(args.at(0).value<ElevenLabsRealtimeState>().status);
    return out;
}

// Success is reported as "(started)" rather than as an empty string, so a failed comparison shows
// plainly that no exception came.
std::string startError(ElevenLabsRealtimeTranscriptionService& service, const QString& language = "auto") {
    try {
        TaskWaiter::wait(service.startSession("/rec/a.wav", language));
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(started)";
}

TEST(ElevenLabsRealtimeText, CommittedTextsAreMergedWithoutRepeats) {
    struct Case {
        // When `incoming` begins with the committed text it replaces it, when it is already the
        // ending it adds nothing, and otherwise it is joined with one space. Blank input leaves
        // the committed text as it was.
        QString committed, incoming, expected;
    } cases[] = {
        {"A", "A B", "A B"},       // the service repeats everything so far
        {"A", "B", "A B"},         // the service sends pieces
        {"A B", "B", "A B"},       // a piece already at the end
        {"", "  first ", "first"},
        {"A", "   ", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElevenLabsRealtimeTranscriptionService::mergeCommitted(c.committed, c.incoming), c.expected)
            << c.committed.toStdString() << " + " << c.incoming.toStdString();
}

TEST(ElevenLabsRealtimeText, SessionUrlCarriesTheLanguageOnlyWhenOneIsChosen) {
    // The connector can stay empty because building a URL opens no connection.
    ElevenLabsRealtimeTranscriptionService service(
        [] { return keyOf(QString("k")); }, {});
    const QUrl autoUrl = service.sessionUrl("auto");
    EXPECT_EQ(autoUrl.toString(),
              "wss://api.elevenlabs.io/v1/speech-to-text/realtime?model_id=scribe_v2_realtime&audio_format=pcm_16000"
              "&commit_strategy=vad&vad_silence_threshold_secs=1.0");
    EXPECT_EQ(QUrlQuery(service.sessionUrl("slk")).queryItemValue("language_code"), "slk");
    // An empty language counts as automatic detection, so the parameter is left out altogether
    // rather than sent blank.
    EXPECT_FALSE(QUrlQuery(service.sessionUrl("")).hasQueryItem("language_code"));
}

class RealtimeSessionTest : public ::testing::Test {
protected:
    // The server listens before its address is handed to the service. Tests that provoke a
    // time-out shorten these limits afterwards.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        service.setBaseUrl(server.baseUrl());
        service.setTimeouts(3000, 3000);
    }

    void start(const QString& path = "/rec/a.wav", const QString& language = "auto") {
        TaskWaiter::wait(service.startSession(path, language));
    }
    std::optional<ElevenLabsRealtimeResult> finish() { return TaskWaiter::wait(service.finishSession()); }
    // Lets the peer's frames arrive until the published transcript is `text`.
    bool waitForTranscript(const QString& text) {
        // Polls for about three seconds, 300 turns of 10 ms, and `qWait` runs the event loop so
        // that frames are delivered meanwhile. The final comparison tells a match from a time-out.
        for (int i = 0; i < 300 && service.state().transcript != text; ++i) QTest::qWait(10);
        return service.state().transcript == text;
    }
    bool waitForStatus(Status status) {
        // Looks at the current status only, so a status that comes and goes between two polls can
        // be missed. Use `states` to check passing ones.
        for (int i = 0; i < 300 && service.state().status != status; ++i) QTest::qWait(10);
        return service.state().status == status;
    }

    // Read by the key callback at each request, so a test can change it between starts. It is
    // declared before `service` and therefore outlives it.
    std::optional<QString> apiKey = QString("secret-key");
    RealtimeTranscriptionServer server;
    ElevenLabsRealtimeTranscriptionService service{[this] { return keyOf(apiKey); },
                                                   [](QUrl url, QMap<QByteArray, QByteArray> headers) {
                                                       return IoRealtimeWebSocket::open(url, headers, 3000);
                                                   }};
    // Declared after `service`, so it is attached before `SetUp` runs and is destroyed before the
    // object it watches.
    QSignalSpy states{&service, &RealtimeTranscriptionSession::stateChanged};
};

TEST_F(RealtimeSessionTest, StreamsAudioAndKeepsTheCommittedTextForTheRecording) {
    server.commitText = "hello world";
    start("/rec/a.wav", "sk");

    ASSERT_EQ(server.handshakes.size(), 1);
    EXPECT_EQ(server.handshakes[0].apiKey, "secret-key");
    EXPECT_EQ(server.handshakes[0].url.path(), "/v1/speech-to-text/realtime");
    // The session was started with "sk", and the three-letter code is what goes on the wire and
    // into the result.
    EXPECT_EQ(QUrlQuery(server.handshakes[0].url).queryItemValue("language_code"), "slk");
    EXPECT_EQ(service.state().status, Status::streaming);

    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The samples are 1, 32767 and -32768.
    const QByteArray pcm("\x01\x00\xff\x7f\x00\x80", 6);
    service.addAudio(pcm);
    service.addAudio(QByteArray());  // nothing to send
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(server.received[0].value("message_type").toString(), "input_audio_chunk");
    EXPECT_EQ(server.audio, pcm);

    server.push(RealtimeTranscriptionServer::event("partial_transcript", "hello wor"));
    ASSERT_TRUE(waitForTranscript("hello wor"));

    const auto result = finish();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "hello world");
    EXPECT_EQ(result->language, "slk");
    EXPECT_EQ(server.commits, 1);
    // One audio message and one commit: the empty chunk added no message of its own.
    EXPECT_EQ(server.received.size(), 2);
    // The commit travels as a message without audio.
    EXPECT_EQ(server.received.last().value("audio_base_64").toString(), "");
    EXPECT_EQ(service.state(), (ElevenLabsRealtimeState{Status::completed, "hello world", std::nullopt}));
    // The second `streaming` entry carries the partial text. The first entry shows that a start
    // publishes a fresh idle state before it connects.
    EXPECT_EQ(statuses(states), (QList<Status>{Status::idle, Status::connecting, Status::streaming, Status::streaming,
                                               Status::finalizing, Status::finalizing,
                                               Status::completed}));
    // Claimed by the transcription job of that recording, once.
    EXPECT_EQ(service.claimResult("/rec/a.wav")->text, "hello world");
    // Claiming hands the result over and forgets it, so a second job cannot pick up the same text.
    EXPECT_FALSE(service.claimResult("/rec/a.wav"));
}

TEST_F(RealtimeSessionTest, PartialTextAlreadyCommittedIsNotShownTwice) {
    start();
    server.push(RealtimeTranscriptionServer::event("committed_transcript", "one two"));
    server.push(RealtimeTranscriptionServer::event("partial_transcript", "two"));
    // Messages arrive in order, so once "marker" is shown the two before it have been handled. It
    // also shows that a final transcript is added to the committed text.
    server.push(RealtimeTranscriptionServer::event("final_transcript", "marker"));
    ASSERT_TRUE(waitForTranscript("one two marker"));
    // The partial "two" was shown as "one two", not "one two two".
    bool sawDouble = false;
    // Searches the whole history, because a doubled word would be overwritten by the next state
    // and be gone from the final one.
    for (const auto& args : states)
        sawDouble |= args.at(0).value<ElevenLabsRealtimeState>().transcript.contains("two two");
    EXPECT_FALSE(sawDouble);
}

TEST_F(RealtimeSessionTest, AutoLanguageSendsNoLanguageCode) {
    start("/rec/a.wav", "auto");
    ASSERT_EQ(server.handshakes.size(), 1);
    EXPECT_FALSE(QUrlQuery(server.handshakes[0].url).hasQueryItem("language_code"));
}

TEST_F(RealtimeSessionTest, StartWithoutKeyFailsBeforeConnecting) {
    for (const std::optional<QString>& key : {std::optional<QString>(), std::optional<QString>("  ")}) {
        apiKey = key;
        // Drops what earlier starts published, so the list below belongs to this attempt alone.
        states.clear();
        EXPECT_EQ(startError(service), "ElevenLabs API key is not configured");
        // `connecting` is missing: the key is checked before that state is published, and a blank
        // key counts as none.
        EXPECT_EQ(statuses(states), QList<Status>{Status::idle});
    }
    EXPECT_TRUE(server.handshakes.isEmpty());
}

TEST_F(RealtimeSessionTest, StartFailsWhenTheServiceCannotBeReachedOrNeverConfirms) {
    // The server accepts the connection but does not confirm the session, so the start can only
    // run into its time-out, cut to 200 ms here.
    server.confirmSessions = false;
    service.setTimeouts(200, 200);
    EXPECT_NE(startError(service), "(started)");
    // Stops the test if the status is wrong, before the optional error is dereferenced.
    ASSERT_EQ(service.state().status, Status::failed);
    EXPECT_TRUE(service.state().error->startsWith("Could not start realtime transcription: "));

    server.stopListening();  // the port now refuses connections
    // This second start on the same service also shows that a failed session does not block the
    // next attempt.
    EXPECT_NE(startError(service), "(started)");
    EXPECT_EQ(service.state().status, Status::failed);
    EXPECT_TRUE(service.state().error->startsWith("Could not start realtime transcription: "));
}

TEST_F(RealtimeSessionTest, ServiceErrorsFailTheSessionAndStopTheAudio) {
    struct Case {
        QJsonObject message;
        QString expected;
    } cases[] = {
        {RealtimeTranscriptionServer::event("error"), "ElevenLabs realtime error"},
        {QJsonObject{{"message_type", "auth_error"}, {"error", "Invalid API key"}}, "Invalid API key"},
        {QJsonObject{{"error", "quota exceeded"}}, "quota exceeded"},
    };
    // The service is reused on each pass, so a start must also work straight after a failed
    // session.
    for (const auto& c : cases) {
        start();
        // Forgets earlier messages, so that the emptiness check below covers only what is sent
        // from here on.
        server.received.clear();
        server.push(c.message);
        ASSERT_TRUE(waitForStatus(Status::failed)) << c.expected.toStdString();
        EXPECT_EQ(service.state().error, c.expected);
        service.addAudio("dropped");
        // A failed session is finished without a result and keeps nothing.
        EXPECT_FALSE(finish());
        // Gives a wrongly sent chunk time to arrive. Without the wait the list would be empty even
        // if the audio had gone out.
        QTest::qWait(50);
        EXPECT_TRUE(server.received.isEmpty());
        EXPECT_FALSE(service.claimResult("/rec/a.wav"));
    }
}

TEST_F(RealtimeSessionTest, MalformedAndUnknownMessagesAreIgnored) {
    start();
    server.pushRaw("{not json");
    server.pushRaw("[1,2]");
    server.push(RealtimeTranscriptionServer::event("something_new", "x"));
    // The type is known but the text is a number, so the message must be skipped and not shown as
    // an empty transcript.
    server.push(QJsonObject{{"message_type", "partial_transcript"}, {"text", 42}});
    // A valid message sent last proves that the ones before it were read and that the session
    // survived them.
    server.push(RealtimeTranscriptionServer::event("partial_transcript", "still here"));
    ASSERT_TRUE(waitForTranscript("still here"));
    EXPECT_EQ(service.state().status, Status::streaming);
}

TEST_F(RealtimeSessionTest, DroppedConnectionFailsTheSession) {
    start();
    server.push(RealtimeTranscriptionServer::event("partial_transcript", "half a"));
    ASSERT_TRUE(waitForTranscript("half a"));
    server.dropAll();
    ASSERT_TRUE(waitForStatus(Status::failed));
    EXPECT_EQ(service.state().error, "Realtime connection closed unexpectedly");
    // The text received so far stays in the failed state, so it can still be shown.
    EXPECT_EQ(service.state().transcript, "half a");
}

TEST_F(RealtimeSessionTest, UnansweredCommitReturnsTheTextCollectedSoFar) {
    // Leaves the commit without an answer, so the finish has to give up by itself.
    server.script = [](const QJsonObject&) { return QList<QJsonObject>{}; };
    // The second limit is the one for finishing. It is cut to 300 ms while the start keeps its
    // full time.
    service.setTimeouts(3000, 300);
    start();
    server.push(RealtimeTranscriptionServer::event("committed_transcript", "first part"));
    server.push(RealtimeTranscriptionServer::event("partial_transcript", "and more"));
    ASSERT_TRUE(waitForTranscript("first part and more"));
    const auto result = finish();
    ASSERT_TRUE(result);
    // Text that was still partial is part of the result, so running out of time does not lose the
    // last words.
    EXPECT_EQ(result->text, "first part and more");
    // The commit was really sent, so the text came from the time-out and not from a skipped
    // commit.
    EXPECT_EQ(server.commits, 1);
}

TEST_F(RealtimeSessionTest, EmptyTranscriptFailsTheFinish) {
    // The server answers the commit, but with nothing in it, and no partial text was received to
    // fall back on.
    server.commitText = "";
    start();
    EXPECT_FALSE(finish());
    EXPECT_EQ(service.state().status, Status::failed);
    EXPECT_EQ(service.state().error, "Realtime transcription returned no text");
    EXPECT_FALSE(service.claimResult("/rec/a.wav"));
}

// Sessions whose connection is played by the test, for the orderings a real peer cannot force.
class ScriptedSessionTest : public ::testing::Test {
protected:
    ElevenLabsRealtimeTranscriptionService service{
        [] { return keyOf(QString("k")); },
        [this](QUrl, QMap<QByteArray, QByteArray>) -> QCoro::Task<std::unique_ptr<RealtimeWebSocket>> {
            // Counted before the coroutine can suspend, so a start held at the gate keeps its
            // number 0 when a second one overtakes it.
            const int call = connects++;
            if (call == 0 && holdFirst) co_await qCoro(&gate, &ConnectGate::released);
            auto socket = std::make_unique<ScriptedRealtimeWebSocket>();
            // Recorded after the gate, so `sockets` and `closed` follow the order in which
            // connections open, not that of the starts. The pointers do not own: the socket passes
            // to the caller at `co_return`.
            sockets.append(socket.get());
            closed.append(socket->closed);
            if (confirm) {
                RealtimeWebSocket* raw = socket.get();
                // Emitted on a later turn of the loop, when the service has received the socket
                // and can listen. With `raw` as context, the call is dropped if the socket is
                // deleted first.
                QTimer::singleShot(0, raw, [raw] {
                    Q_EMIT raw->textReceived(R"({"message_type":"session_started"})");
                });
            }
            co_return socket;
        }};
    QSignalSpy states{&service, &RealtimeTranscriptionSession::stateChanged};
    ConnectGate gate;
    bool holdFirst = false;
    // When false, the socket opens but the session stays in `connecting`.
    bool confirm = true;
    int connects = 0;
    QList<ScriptedRealtimeWebSocket*> sockets;
    QList<std::shared_ptr<bool>> closed;
};

TEST_F(ScriptedSessionTest, SupersededStartLeavesTheNewerSessionAlone) {
    holdFirst = true;
    // The coroutine runs at once up to the gate and is kept unfinished while the newer session
    // starts.
    auto first = service.startSession("/rec/old.wav", "auto");
    TaskWaiter::wait(service.startSession("/rec/new.wav", "auto"));
    ASSERT_EQ(service.state().status, Status::streaming);

    Q_EMIT gate.released();
    try {
        TaskWaiter::wait(std::move(first));
        FAIL() << "the superseded start succeeded";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Realtime session was superseded");
    }
    ASSERT_EQ(closed.size(), 2);
    EXPECT_TRUE(*closed[1]) << "the late connection of the old start is closed";
    EXPECT_FALSE(*closed[0]) << "the newer session's connection stays open";
    EXPECT_EQ(service.state().status, Status::streaming);

    service.addAudio("pcm");
    // The newer session got its socket first, at index 0, and the audio must still go there after
    // the old start has ended.
    EXPECT_EQ(sockets[0]->sent.size(), 1);
}

TEST_F(ScriptedSessionTest, FinishWhileConnectingAnswersNothingAndPublishesNothing) {
    confirm = false;
    auto starting = service.startSession("/rec/a.wav", "auto");
    // Runs the loop so that the socket is handed over. With `confirm` off the start then waits for
    // a confirmation that does not come.
    QTest::qWait(20);
    ASSERT_EQ(service.state().status, Status::connecting);
    // Remembered so the check below can prove that `finish` published no state at all, not merely
    // that the status is unchanged.
    const qsizetype published = states.size();
    EXPECT_FALSE(TaskWaiter::wait(service.finish()));
    EXPECT_EQ(states.size(), published);
    EXPECT_TRUE(*closed[0]);

    // Aborting ends the pending start at once rather than after its time-out.
    TaskWaiter::wait(service.abort());
    EXPECT_THROW(TaskWaiter::wait(std::move(starting)), std::exception);
    EXPECT_EQ(service.state().status, Status::idle);
}

TEST_F(ScriptedSessionTest, LateEventsOfAnAbortedSessionAreIgnored) {
    TaskWaiter::wait(service.startSession("/rec/a.wav", "auto"));
    // Taken before the abort, since the test plays the old peer through this pointer afterwards.
    RealtimeWebSocket* old = sockets[0];
    TaskWaiter::wait(service.abort());
    // The old socket is only deleted later; its last words must not reach the service.
    Q_EMIT old->textReceived(R"({"message_type":"error"})");
    Q_EMIT old->closedByPeer();
    // The whole state is compared, so a late error text or transcript would be noticed as well as
    // a changed status.
    EXPECT_EQ(service.state(), (ElevenLabsRealtimeState{Status::idle, "", std::nullopt}));
}

}  // namespace
}  // namespace quillora::test
