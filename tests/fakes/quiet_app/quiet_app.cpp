// A stand-in for the application library that starts and puts nothing in the window, so a
// test sees what the runner alone does with it.
#include "core/platform/quillora_host.h"

extern "C" QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int, char**) { return host ? 0 : 1; }
