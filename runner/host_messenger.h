#pragma once

#include <QObject>
#include <map>
#include <string>

#include "core/platform/quillora_host.h"
#include "native_messenger.h"

namespace quillora {

// The one binary messenger of the process. Two tables of handlers per channel name:
// the runner's (reached by the application's send) and the application's (reached by
// the runner's send). Every message and reply is copied, and every delivery happens on
// the thread that owns the messenger (the UI thread) in a later turn of its event loop,
// so a sender never re-enters its own code and no pointer crosses the boundary.
class HostMessenger : public QObject, public NativeMessenger {
    Q_OBJECT
public:
    explicit HostMessenger(QObject* parent = nullptr);
    ~HostMessenger() override;

    void send(const std::string& channel, std::vector<uint8_t> message, ReplyHandler onReply = {}) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;

    // The C function table handed to the application through QuilloraHost.
    QuilloraMessenger appMessenger();

private:
    struct AppHandler {
        QuilloraMessageHandlerFn function = nullptr;
        void* context = nullptr;
    };

    static void appSend(void* context, const char* channel, const uint8_t* data, size_t size,
                        QuilloraReplyFn reply, void* replyContext);
    static void appSetMessageHandler(void* context, const char* channel, QuilloraMessageHandlerFn handler,
                                     void* handlerContext);

    void deliverToRunner(const std::string& channel, std::vector<uint8_t> message, ReplyHandler reply);
    void deliverToApp(const std::string& channel, std::vector<uint8_t> message, ReplyHandler reply);
    // Runs `work` on this object's thread in a later event-loop turn.
    void post(std::function<void()> work);
    // Wraps `reply` so that it runs at most once and always on this object's thread.
    ReplyHandler onceOnOwnThread(ReplyHandler reply);

    std::map<std::string, MessageHandler> runnerHandlers_;
    std::map<std::string, AppHandler> appHandlers_;
};

}  // namespace quillora
