// The WAV reading, the request frame and the reading of the server's reply.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/parakeet/parakeet_wire_format.h"
#include "core/services/transcription/parakeet_exception.h"

namespace quillora::test {
namespace {

// Fixes the byte order by hand, because RIFF numbers are little-endian whatever the host is:
// `le16(1)` gives 01 00.
QByteArray le16(quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian<quint16>(v, b.data());
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// The byte rate and block size stay those of 16-bit mono even when `format` or `bits` is changed,
// so a rejected file differs from a good one only in the fields under test. The chunk takes 8 + 16
// = 24 bytes.
QByteArray fmtChunk(quint16 format = 1, quint16 bits = 16) {
    return "fmt " + le32(16) + le16(format) + le16(1) + le32(16000) + le32(32000) + le16(2) + le16(bits);
}

// The RIFF size counts the four-byte form tag plus the chunks, but not the eight bytes before it.
// The two tags can be replaced to build files that are not RIFF or not WAVE.
QByteArray wav(const QByteArray& chunks, const QByteArray& riff = "RIFF", const QByteArray& wave = "WAVE") {
    return riff + le32(quint32(4 + chunks.size())) + wave + chunks;
}

// The cast to `quint16` keeps the bit pattern of negative values, so -32768 is written as 00 80.
QByteArray samples(std::initializer_list<qint16> values) {
    QByteArray b;
    for (qint16 v : values) b += le16(quint16(v));
    return b;
}

// Adds no pad byte after an odd length, so such a chunk should be the last one in the file.
QByteArray dataChunk(const QByteArray& pcm) { return "data" + le32(quint32(pcm.size())) + pcm; }

// Assembles the bits in little-endian order first and copies them into the float, which avoids a
// misaligned or type-punned read. Up to three bytes beyond the last whole float are ignored.
std::vector<float> floats(const QByteArray& bytes) {
    std::vector<float> out(size_t(bytes.size() / 4));
    for (size_t i = 0; i < out.size(); ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
        std::memcpy(&out[i], &bits, 4);
    }
    return out;
}

// The file is flushed and closed when `file` goes out of scope on return, so the caller can read
// it at once. `dir` must outlive that reading, as its destructor removes the file.
QString writeTemp(const QTemporaryDir& dir, const QByteArray& bytes) {
    QFile file(dir.filePath("in.wav"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// An empty result means the conversion succeeded. Other exception types pass through and fail the
// test.
std::optional<ParakeetException> failureOfPath(const QString& path) {
    try {
        ParakeetService::wavToFloat32BytesFromFile(path);
    } catch (const ParakeetException& e) {
        return e;
    }
    return std::nullopt;
}

std::optional<ParakeetException> failureOf(const QByteArray& bytes) {
    QTemporaryDir dir;
    return failureOfPath(writeTemp(dir, bytes));
}

TEST(ParakeetWavTest, MalformedFilesFailWithTheirReason) {
    // Twenty bytes of samples bring a normal file to 12 + 24 + 8 + 20 = 64 bytes, past the size
    // check, so the later checks are the ones reached.
    const QByteArray pcm = samples({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct Case {
        const char* name;
        QByteArray bytes;
        // Compared exactly. In the last case the data starts at byte 44 and claims 1000 bytes,
        // hence 1044 against a file of 64.
        QString message;
    } cases[] = {
        {"empty", QByteArray(), "WAV file too small (0 bytes)"},
        {"too small", QByteArray(43, 'x'), "WAV file too small (43 bytes)"},
        {"not riff", wav(fmtChunk() + dataChunk(pcm), "RIFX"), "Not a RIFF file (got \"RIFX\")"},
        {"not wave", wav(fmtChunk() + dataChunk(pcm), "RIFF", "AVI "), "Not a WAVE file (got \"AVI \")"},
        {"no fmt", wav("LIST" + le32(4) + "INFO" + dataChunk(pcm)), "WAV file missing fmt chunk"},
        {"data before fmt", wav(dataChunk(pcm) + fmtChunk()), "WAV file missing fmt chunk"},
        {"no data", wav(fmtChunk() + "LIST" + le32(20) + QByteArray(20, 0)), "WAV file missing data chunk"},
        {"float format", wav(fmtChunk(3, 32) + dataChunk(pcm)), "Only PCM WAV (format=1) is supported, got format=3"},
        {"8-bit", wav(fmtChunk(1, 8) + dataChunk(pcm)), "Only 16-bit WAV is supported, got bitsPerSample=8"},
        {"data past the end", wav(fmtChunk() + "data" + le32(1000) + pcm),
         "data chunk extends beyond file end (1044 > 64)"},
    };
    const auto expectUnreadable = [](const std::optional<ParakeetException>& failure, const char* name) {
        ASSERT_TRUE(failure) << name;
        // To the user each is the same: a recording the engine cannot read.
        EXPECT_EQ(failure->cause(), ParakeetException::Cause::recordingUnreadable) << name;
        EXPECT_EQ(failure->argument(), "") << name;
    };
    for (const Case& c : cases) {
        const std::optional<ParakeetException> failure = failureOf(c.bytes);
        expectUnreadable(failure, c.name);
        // A failed `ASSERT_TRUE` leaves only the lambda, not this loop, so the optional is tested
        // again before it is read.
        if (failure) { EXPECT_EQ(failure->message(), c.message) << c.name; }
    }
    const std::optional<ParakeetException> missing = failureOfPath("/nonexistent/in.wav");
    expectUnreadable(missing, "missing");
    if (missing) { EXPECT_TRUE(missing->message().startsWith("Cannot read WAV file /nonexistent/in.wav")); }
}

TEST(ParakeetWavTest, SamplesBecomeFloatsAfterSkippedChunks) {
    // An odd-sized chunk is padded by one byte; the reader must step over the pad.
    const QByteArray odd = "junk" + le32(3) + QByteArray(3, 'j') + QByteArray(1, 0);
    // The data chunk holds four samples and a stray byte, nine bytes in all.
    const QByteArray bytes = wav(fmtChunk() + odd + dataChunk(samples({0, 16384, -32768, 32767}) + "Z"));

    QTemporaryDir dir;
    const auto out = floats(ParakeetService::wavToFloat32BytesFromFile(writeTemp(dir, bytes)));

    ASSERT_EQ(out.size(), 4u);  // the odd last data byte is dropped
    // Samples are divided by 32768, so 16384 gives 0.5 and -32768 gives exactly -1, while the
    // largest positive sample stays just below 1.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    EXPECT_FLOAT_EQ(out[3], float(32767 / 32768.0));
}

TEST(ParakeetWavTest, OneSecondAt16kGivesAFrameOf8Plus64000Bytes) {
    // 32000 bytes are 16000 samples of two bytes, and each becomes a four-byte float: 64000 bytes
    // after the header.
    const QByteArray second(32000, 0);
    const QByteArray frame = ParakeetService::buildWsMessage(ParakeetWireFormat::wavToFloat32Bytes(wav(fmtChunk() + dataChunk(second))));

    ASSERT_EQ(frame.size(), 8 + 64000);
    // The header is two little-endian 32-bit integers: the sample rate, then the length of the
    // samples in bytes, not their count.
    EXPECT_EQ(qFromLittleEndian<qint32>(frame.constData()), 16000);
    EXPECT_EQ(qFromLittleEndian<qint32>(frame.constData() + 4), 64000);
}

TEST(ParakeetWireTest, EmptySamplesStillMakeAHeader) {
    const QByteArray frame = ParakeetService::buildWsMessage({});
    EXPECT_EQ(frame, le32(16000) + le32(0));
}

TEST(ParakeetWireTest, ServerRepliesGiveTheirText) {
    struct Case {
        // A usable "text" wins. Otherwise the first top-level string that is not blank is taken,
        // so 5, "" and "  " are passed over for "xs". An object without such a string comes back
        // whole, and a reply that is not JSON comes back trimmed.
        QString reply;
        QString text;
    } cases[] = {
        {R"({"text": "  word  "})", "word"},
        {R"({"segment": 0, "result": "  found  ", "other": "later"})", "found"},
        {R"({"b": "first", "a": "second"})", "first"},  // the reply's own order, not sorted keys
        {R"({"text": 5, "z": "", "y": "  ", "x": "xs"})", "xs"},
        {R"({"\"quoted\" key": "escaped works"})", "escaped works"},
        {R"({"nested": {"text": "inner"}, "n": 1})", R"({"nested": {"text": "inner"}, "n": 1})"},
        {R"("  a json string  ")", "a json string"},
        {"42", "42"},
        {"[1, 2]", "[1, 2]"},
        {"  plain words \n", "plain words"},
        {"   ", ""},
        {"", ""},
        {"{broken", "{broken"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParakeetService::parseServerResponse(c.reply), c.text) << c.reply.toStdString();
}

}  // namespace
}  // namespace quillora::test
