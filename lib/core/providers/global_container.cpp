#include "core/providers/global_container.h"

#include "core/providers/provider_container.h"

namespace quillora {

ProviderContainer& globalContainer() {
    // Deliberately leaked: services in it may still be used while static objects go away.
    static auto* container = new ProviderContainer();
    return *container;
}

}  // namespace quillora
