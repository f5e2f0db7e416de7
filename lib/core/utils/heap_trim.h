#pragma once

namespace quillora {

// Gives the allocator's free memory back to the system. Memory freed after a burst of
// work (start-up reading the whole store) stays resident otherwise, in every thread's
// arena, until the same amount is asked for again.
class HeapTrim {
public:
    static void releaseFreeMemory();
};

}  // namespace quillora
