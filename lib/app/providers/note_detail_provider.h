#pragma once

#include "core/providers/provider.h"

namespace quillora {

class NoteDetailController;

// One NoteDetailController per note id, kept until the container is disposed, so a page
// opened again on the same note finds the state it left.
extern const ProviderFamily<NoteDetailController> noteDetailProvider;

}  // namespace quillora
