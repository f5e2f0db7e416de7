#pragma once

#include <memory>

namespace quillora {

class LLMService;
class ProviderContainer;

// The one way to make a language-model client: over the container's settings store and
// at the service addresses the installation has configured (a gateway, or a test's
// loopback server), which a client made with the defaults would miss.
class LlmClients {
public:
    static std::unique_ptr<LLMService> make(ProviderContainer& container);
};

}  // namespace quillora
