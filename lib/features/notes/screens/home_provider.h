#pragma once

#include <memory>

#include "core/providers/provider.h"

namespace quillora {

class HomeController;
class LLMService;
class ProviderContainer;

// The home screen's controller: one per container, kept with its state for the
// container's life (not released when no view shows it).
extern const Provider<HomeController> homeProvider;

// A new language-model client over the container's settings and endpoints, as every
// model call started from the home screen gets.
std::unique_ptr<LLMService> makeHomeLlm(ProviderContainer& container);

}  // namespace quillora
