#pragma once

namespace quillora {

// Whether a finished transcript goes to the clipboard. A dictation asks for it itself;
// otherwise the user's setting decides, and quick notes in the Scratchpad have their own.
class ClipboardCopyRule {
public:
    struct Inputs {
        bool jobAsksForCopy = false;
        bool copyAfterTranscription = true;
        bool noteInScratchpad = false;
        bool quickNotesAutoCopy = true;
    };
    static bool shouldCopy(const Inputs& inputs);
};

}  // namespace quillora
