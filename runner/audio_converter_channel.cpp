/*
 * Turns method calls from the application into calls on the platform's audio converter, and their
 * outcome into a response. Arguments are checked first, so the converter sees only non-empty path
 * strings and positive numbers; bad arguments and failed conversions come back under different
 * error codes. One handler and one channel serve the whole process: initialize builds them,
 * shutdown drops them, and each call is answered before the channel's callback returns.
 */
#include "audio_converter_channel.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "native_method_channel.h"

namespace quillora {

namespace {

constexpr const char* invalidArguments = "INVALID_ARGUMENTS";

// Members are destroyed in reverse order, so the channel goes before the handler its callback
// points to.
struct ProcessChannel {
    std::unique_ptr<AudioConverterChannel> handler;
    std::unique_ptr<NativeMethodChannel> channel;
};

ProcessChannel& processChannel() {
    static ProcessChannel instance;
    return instance;
}

// A string argument: absent counts as empty; another type is no string at all.
std::optional<std::string> stringArgument(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = arguments.find(key);
    if (!value || value->isNull()) return std::string();
    return value->toString();
}

// A positive 32-bit integer argument, `fallback` when absent.
std::optional<int> integerArgument(const EncodableValue& arguments, const char* key, int fallback) {
    const EncodableValue* value = arguments.find(key);
    if (!value || value->isNull()) return fallback;
    const auto number = value->toInteger();
    // The range is checked before the narrowing cast: 2147483647 passes, while 0, -1 and
    // 2147483648 give nullopt, which callers report as an error instead of using the fallback.
    if (!number || *number <= 0 || *number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*number);
}

}  // namespace

AudioConverterChannel::AudioConverterChannel(std::unique_ptr<AudioConverter> converter)
    : converter_(std::move(converter)) {}

void AudioConverterChannel::initialize(NativeMessenger& messenger) {
    auto& process = processChannel();
    // The old channel goes first, because its callback holds a raw pointer to the handler replaced
    // on the next line.
    process.channel.reset();
    process.handler = std::make_unique<AudioConverterChannel>(AudioConverter::create());
    process.channel = std::make_unique<NativeMethodChannel>(messenger, channelName);
    AudioConverterChannel* handler = process.handler.get();
    process.channel->setMethodCallHandler(
        [handler](const MethodCall& call, NativeMethodChannel::ResponseHandler respond) {
            respond(handler->handleMethodCall(call));
        });
    std::printf("[AudioConverter] Method channel initialized\n");
    std::fflush(stdout);
}

void AudioConverterChannel::shutdown() {
    auto& process = processChannel();
    process.channel.reset();
    process.handler.reset();
}

MethodResponse AudioConverterChannel::handleMethodCall(const MethodCall& call) {
    if (call.method == "convertToWav") return convertToWav(call.arguments);
    if (call.method == "mergeAudioFiles") return mergeAudioFiles(call.arguments);
    if (call.method == "isAvailable") return MethodResponse::success(converter_->isAvailable());
    return MethodResponse::notImplemented();
}

MethodResponse AudioConverterChannel::convertToWav(const EncodableValue& arguments) {
    if (!arguments.is<EncodableMap>()) return MethodResponse::error(invalidArguments, "Expected map arguments");
    const auto input = stringArgument(arguments, "inputPath");
    const auto output = stringArgument(arguments, "outputPath");
    if (!input || !output) return MethodResponse::error(invalidArguments, "inputPath and outputPath must be strings");
    // An absent path has become an empty string by now and is refused here; a path of another type
    // was refused above.
    if (input->empty() || output->empty())
        return MethodResponse::error(invalidArguments, "inputPath and outputPath are required");
    const auto sampleRate = integerArgument(arguments, "sampleRate", 16000);
    const auto channels = integerArgument(arguments, "channels", 1);
    // Here nullopt means a value that was given but cannot be used; absent ones have become 16000
    // and 1.
    if (!sampleRate || !channels)
        return MethodResponse::error(invalidArguments, "sampleRate and channels must be positive integers");
    if (!converter_->convertToWav(*input, *output, *sampleRate, *channels))
        return MethodResponse::error("CONVERSION_FAILED", "Failed to convert audio file");
    return MethodResponse::success(*output);
}

MethodResponse AudioConverterChannel::mergeAudioFiles(const EncodableValue& arguments) {
    if (!arguments.is<EncodableMap>()) return MethodResponse::error(invalidArguments, "Expected map arguments");
    const auto output = stringArgument(arguments, "outputPath");
    const EncodableValue* list = arguments.find("inputPaths");
    const auto* items = list ? list->getIf<EncodableList>() : nullptr;
    std::vector<std::string> inputs;
    // A missing or non-list inputPaths makes this false, so the loop is skipped and the null items
    // is never read.
    bool allStrings = items != nullptr;
    // One bad entry fails the whole merge: with "a.m4a", "", "b.m4a" the loop stops at the second
    // and nothing is joined.
    for (size_t i = 0; allStrings && i < items->size(); ++i) {
        const auto path = (*items)[i].toString();
        allStrings = path && !path->empty();
        if (allStrings) inputs.push_back(*path);
    }
    // An empty list leaves allStrings true, hence the separate test of inputs.
    if (!output || output->empty() || !allStrings || inputs.empty())
        return MethodResponse::error(invalidArguments, "inputPaths and outputPath are required");
    if (!converter_->mergeAudioFiles(inputs, *output))
        return MethodResponse::error("MERGE_FAILED", "Failed to merge audio files");
    return MethodResponse::success(*output);
}

}  // namespace quillora
