#pragma once

#include "core/providers/provider.h"

namespace quillora {

class NoteModelWork;

// The one owner of the model work and exports started on note pages, with a language-model
// client of its own.
extern const Provider<NoteModelWork> noteModelWorkProvider;

}  // namespace quillora
