#pragma once

// The runner's side of the binary messenger between runner and application. Plain C++
// (no Qt) so that the native Windows code can be written against it too.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillora {

class NativeMessenger {
public:
    // Called once with the reply's bytes; empty bytes mean nobody answered.
    using ReplyHandler = std::function<void(std::vector<uint8_t> reply)>;
    // Receives one message; must call `reply` exactly once (later calls are ignored).
    using MessageHandler = std::function<void(std::vector<uint8_t> message, ReplyHandler reply)>;

    virtual ~NativeMessenger() = default;

    // Sends to the application's handler of `channel`; `onReply` may be empty.
    virtual void send(const std::string& channel, std::vector<uint8_t> message, ReplyHandler onReply = {}) = 0;
    // Installs (an empty handler removes) the runner's handler of `channel`.
    virtual void setMessageHandler(const std::string& channel, MessageHandler handler) = 0;
};

}  // namespace quillora
