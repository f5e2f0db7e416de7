/*
 * Grounds only add up: quickNotesAutoCopy being off does not stop a copy that
 * copyAfterTranscription allows.
 */
#include "core/services/transcription/clipboard_copy_rule.h"

namespace quillora {

bool ClipboardCopyRule::shouldCopy(const Inputs& in) {
    if (in.jobAsksForCopy) return true;
    if (in.copyAfterTranscription) return true;
    return in.noteInScratchpad && in.quickNotesAutoCopy;
}

}  // namespace quillora
