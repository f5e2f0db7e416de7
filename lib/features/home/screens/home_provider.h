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

}  // namespace quillora
