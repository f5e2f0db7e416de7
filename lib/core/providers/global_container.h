#pragma once

namespace quillora {

class ProviderContainer;

// The one container of the process, created on first use and never disposed: it lives
// until the process ends. Code outside the views reads its providers here.
ProviderContainer& globalContainer();

}  // namespace quillora
