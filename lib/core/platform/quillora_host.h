#pragma once

// The one interface between the program `quillora` and the library `app`.
// Only plain C types cross it: the runner hands the app its main window and a
// binary messenger; messages on the messenger are encoded bytes, copied both ways.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Messenger rules (the runner's HostMessenger): both tables of handlers are keyed by channel
// name, one for the runner's handlers (reached by `send`) and one for the application's
// (installed by `setMessageHandler`, reached by the runner's sends). Bytes are copied at
// once, so the sender may reuse its buffer when `send` returns; handlers run on the UI
// thread in a later event-loop turn, never inside `send`. A channel without a handler
// answers with the empty reply, as does a known channel for an unknown method. Use the
// messenger on the UI thread only. The bytes are the standard method codec's
// (lib/core/platform/codec); lib/core/platform/method_channel.h wraps all of this.

// Called once with the reply to a message (data may be null with size 0: no reply).
typedef void (*QuilloraReplyFn)(void* replyContext, const uint8_t* data, size_t size);

// A channel handler: receives one message (valid only during the call) and must call
// `reply` exactly once, from any thread; the reply's bytes are copied.
typedef void (*QuilloraMessageHandlerFn)(void* handlerContext, const uint8_t* data, size_t size,
                                         QuilloraReplyFn reply, void* replyContext);

typedef struct QuilloraMessenger {
    void* context;
    // Sends `data` on `channel`; `reply` is called once on the UI thread.
    void (*send)(void* context, const char* channel, const uint8_t* data, size_t size, QuilloraReplyFn reply,
                 void* replyContext);
    // Installs (or, with a null handler, removes) the handler of `channel`.
    void (*setMessageHandler)(void* context, const char* channel, QuilloraMessageHandlerFn handler,
                              void* handlerContext);
} QuilloraMessenger;

typedef struct QuilloraHost {
    uint32_t structSize;          // sizeof(QuilloraHost) of the runner that built it
    void* mainWindow;             // the runner's QQuickWindow, which the app fills
    QuilloraMessenger messenger;  // the channels between runner and app
    // Asks the runner to start the program again, with the same arguments, once the event
    // loop has ended and this process has let go of its single-instance claim; the
    // application then ends the loop itself. Present when structSize covers it.
    void (*requestRestart)(void* restartContext);
    void* restartContext;
} QuilloraHost;

#if defined(_WIN32)
#define QUILLORA_APP_EXPORT __declspec(dllexport)
#else
#define QUILLORA_APP_EXPORT __attribute__((visibility("default")))
#endif

// The application's entry point; argv holds the arguments after the program name.
// Starts the application on the runner's event loop and returns 0 (non-zero when it
// could not start at all); the runner then runs its event loop. The main window (title
// "quillora", (10, 10), 1280 x 720) is hidden: the application shows it once it has put
// its view in it, so that its first frame is the application's, and leaves it hidden when
// it starts in the tray (--tray). A request to show the window (a second start of the
// program) that comes before the application has filled it waits until it has.
QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int argc, char** argv);

#ifdef __cplusplus
}
#endif
