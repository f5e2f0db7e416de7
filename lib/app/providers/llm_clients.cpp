/*
 * Makes a language-model client from two container reads, the endpoints and the settings service;
 * each call gives a separate client that the caller owns.
 */
#include "app/providers/llm_clients.h"

#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "app/providers/service_endpoints.h"
#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"

namespace quillora {

std::unique_ptr<LLMService> LlmClients::make(ProviderContainer& container) {
    LLMServiceOptions options;
    // Read at the moment of the call, so the endpoints must be loaded before a client is made.
    options.endpoints = container.read(serviceEndpointsProvider).llm;
    auto settings = std::make_shared<SettingsServiceLlmSettings>(container.read(settingsServiceProvider));
    return std::make_unique<LLMService>(std::move(settings), std::move(options));
}

}  // namespace quillora
