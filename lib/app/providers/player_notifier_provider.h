#pragma once

#include "core/providers/provider.h"

namespace quillora {

class PlayerNotifier;

// The application's one playback state (one note plays at a time), over the player.
extern const Provider<PlayerNotifier> playerProvider;

}  // namespace quillora
