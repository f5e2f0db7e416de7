/*
 * Picks the feature flags at compile time: both on for Android, defaults elsewhere.
 */
#include "core/platform/platform_features.h"

#include <QtGlobal>

namespace quillora {

PlatformFeatures PlatformFeatures::current() {
#if defined(Q_OS_ANDROID)
    return {.floatingBubble = true, .shareIntoApp = true};
#else
    return {};
#endif
}

}  // namespace quillora
