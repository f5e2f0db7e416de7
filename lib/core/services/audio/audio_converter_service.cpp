/*
 * Turns conversion and merge requests into method calls on a platform channel and maps the replies
 * back. Both operations build an argument map, await one call and hand the reply to a shared
 * helper, which answers a path, nothing for a reported error, or throws when the method is unknown
 * or the reply holds no path. The channel pointer is process-wide and must be attached before an
 * operation needs the runner.
 */
#include "core/services/audio/audio_converter_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/platform/method_channel.h"
#include "core/services/audio/audio_converter_exception.h"
#include "core/storage/platform_directories.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

MethodChannel* g_channel = nullptr;

const QString kTempMarker = QStringLiteral("_whisper.wav");

QString channelNameText() { return QString::fromLatin1(AudioConverterService::channelName); }

void print(const QString& message) { Logger::print(QStringLiteral("[AudioConverter] ") + message); }

EncodableValue text(const QString& value) { return EncodableValue(value.toStdString()); }

MethodChannel& requireChannel(const char* method) {
    if (!g_channel)
        throw AudioConverterException(QStringLiteral("No channel %1 for the method %2").arg(channelNameText(), method));
    return *g_channel;
}

// The reply as a path, nothing for an error reply (logged), an exception otherwise.
std::optional<QString> replyPath(const MethodResponse& reply, const char* method) {
    // The caller learns only that there is no path; the error code and message survive in this log
    // line alone.
    if (reply.isError()) {
        print(QStringLiteral("%1 failed: %2 %3")
                  .arg(QString::fromUtf8(method), QString::fromStdString(reply.errorCode()),
                       QString::fromStdString(reply.errorMessage().value_or(std::string()))));
        return std::nullopt;
    }
    if (reply.isNotImplemented())
        throw AudioConverterException(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channelNameText()));
    const auto path = reply.value().toString();
    if (!path) throw AudioConverterException(QStringLiteral("The runner answered %1 without a path").arg(method));
    return QString::fromStdString(*path);
}

}  // namespace

// Takes effect for the next operation, since the pointer is looked up when a call is made. One
// already awaiting its reply began with the earlier channel.
void AudioConverterService::setChannel(MethodChannel* channel) { g_channel = channel; }

MethodChannel* AudioConverterService::channel() { return g_channel; }

QString AudioConverterService::defaultOutputPath(const QString& inputPath) {
    // Only the last extension is dropped: "talk.part1.m4a" becomes "talk.part1_whisper.wav".
    return QDir(PlatformDirectories::temporary()).filePath(QFileInfo(inputPath).completeBaseName() + kTempMarker);
}

// The parameters are values so that the coroutine's frame holds its own copies; references could
// dangle once it has suspended.
QCoro::Task<std::optional<QString>> AudioConverterService::convertToWav(QString inputPath,
                                                                       std::optional<QString> outputPath) {
    const QString output = outputPath.value_or(defaultOutputPath(inputPath));
    // A missing channel throws inside the coroutine, so the exception reaches the caller when it
    // awaits the task.
    MethodChannel& channel = requireChannel("convertToWav");
    // The key names are an agreement with the runner's handler, so a change here must be matched
    // there.
    EncodableMap arguments{{EncodableValue("inputPath"), text(inputPath)},
                           {EncodableValue("outputPath"), text(output)},
                           {EncodableValue("sampleRate"), EncodableValue(int32_t{sampleRate})},
                           {EncodableValue("channels"), EncodableValue(int32_t{channels})}};
    auto call = channel.invokeMethod(std::string("convertToWav"), EncodableValue(arguments));
    const MethodResponse reply = co_await call;
    co_return replyPath(reply, "convertToWav");
}

void AudioConverterService::cleanupTempFile(const QString& path) {
    // The marker is the sign that a file was named here, so this test and defaultOutputPath() must
    // share the constant. A path already gone returns without a log line, so a second call does
    // nothing.
    if (!path.contains(kTempMarker) || !QFileInfo::exists(path)) return;
    QFile file(path);
    if (!file.remove()) print(QStringLiteral("Could not delete temporary file %1: %2").arg(path, file.errorString()));
}

QCoro::Task<std::optional<QString>> AudioConverterService::mergeAudioFiles(QStringList inputPaths, QString outputPath) {
    if (inputPaths.isEmpty()) co_return std::nullopt;
    // Both shortcuts come before the channel is required, so they work with none attached. With
    // one input nothing is written to `outputPath`; the caller must go on with the returned path.
    if (inputPaths.size() == 1) co_return inputPaths.first();
    MethodChannel& channel = requireChannel("mergeAudioFiles");
    EncodableList inputs;
    // Keeps the caller's order, so the runner receives the recordings in the sequence given.
    for (const QString& path : inputPaths) inputs.push_back(text(path));
    EncodableMap arguments{{EncodableValue("inputPaths"), EncodableValue(inputs)},
                           {EncodableValue("outputPath"), text(outputPath)}};
    auto call = channel.invokeMethod(std::string("mergeAudioFiles"), EncodableValue(arguments));
    const MethodResponse reply = co_await call;
    co_return replyPath(reply, "mergeAudioFiles");
}

}  // namespace quillora
