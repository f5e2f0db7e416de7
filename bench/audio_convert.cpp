// Converts a 10-minute AAC recording to 16 kHz mono WAV with the runner's converter and
// with the ffmpeg command-line tool on the same file, and prints both times.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "audio_converter.h"
#include "support/audio_fixtures.h"

using quillora::AudioConverter;
using quillora::test::AudioFixtures;

// Times the same conversion twice per round, once through the converter in this process and once
// through the ffmpeg tool, and keeps the best time of each. A short spoken clip is looped into a
// ten-minute AAC file first, and both sides read that one file. The inputs and outputs lie in a
// temporary folder that goes away with the program. Missing tools or a failed step end the run
// with exit code 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!AudioFixtures::toolsAvailable()) {
        std::fprintf(stderr, "espeak-ng, sox and ffmpeg are needed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    const QString recording = dir.filePath(QStringLiteral("recording.m4a"));
    // -stream_loop is an input option, so ffmpeg is called directly.
    if (!AudioFixtures::speech(speech, QStringLiteral("A dictated note about the plans for next week, read slowly.")) ||
        !AudioFixtures::run(QStringLiteral("ffmpeg"),
                            {"-y", "-loglevel", "error", "-stream_loop", "-1", "-i", speech, "-t", "600", "-ar",
                             "44100", "-ac", "2", "-c:a", "aac", "-b:a", "128k", recording})) {
        std::fprintf(stderr, "could not make the recording\n");
        return 1;
    }
    std::printf("input: %.1f s AAC 44.1 kHz stereo\n", AudioFixtures::probeSeconds(recording));

    // Created once, outside the timed part, so its set-up is not counted in a round.
    auto converter = AudioConverter::create();
    const int rounds = 3;
    qint64 bestOurs = -1, bestTool = -1;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!converter->convertToWav(recording.toStdString(), dir.filePath(QStringLiteral("ours.wav")).toStdString(),
                                     16000, 1)) {
            std::fprintf(stderr, "conversion failed\n");
            return 1;
        }
        // Reads the converter's time and restarts the clock in one step, so the tool's time begins
        // at zero.
        const qint64 ours = timer.restart();
        if (!AudioFixtures::run(QStringLiteral("ffmpeg"),
                                {"-y", "-loglevel", "error", "-i", recording, "-ar", "16000", "-ac", "1", "-c:a",
                                 "pcm_s16le", dir.filePath(QStringLiteral("tool.wav"))})) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        const qint64 tool = timer.elapsed();
        std::printf("round %d: converter %lld ms, ffmpeg tool %lld ms\n", i + 1, static_cast<long long>(ours),
                    static_cast<long long>(tool));
        // The -1 stands for no round yet. Times of 420, 400 and 410 ms leave 400.
        bestOurs = bestOurs < 0 ? ours : std::min(bestOurs, ours);
        bestTool = bestTool < 0 ? tool : std::min(bestTool, tool);
    }
    // Same work on both sides: the two outputs must hold the same length of audio.
    std::printf("output: converter %.2f s, ffmpeg tool %.2f s\n",
                AudioFixtures::probeSeconds(dir.filePath(QStringLiteral("ours.wav"))),
                AudioFixtures::probeSeconds(dir.filePath(QStringLiteral("tool.wav"))));
    // A ratio below 1 means the converter was faster: 300 ms against 400 ms prints 0.75. A best
    // tool time of 0 ms prints 0.00 rather than dividing by zero.
    std::printf("best of %d: converter %lld ms, ffmpeg tool %lld ms, ratio %.2f\n", rounds,
                static_cast<long long>(bestOurs), static_cast<long long>(bestTool),
                bestTool > 0 ? double(bestOurs) / double(bestTool) : 0.0);
    return 0;
}
