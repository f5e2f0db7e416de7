#pragma once

namespace quillora::test {

// A local of a coroutine's frame that counts the frames alive, so that a frame left
// suspended for good (never resumed, never freed) shows as a count above zero.
struct FrameProbe {
    int& live;
    explicit FrameProbe(int& counter) : live(counter) { ++live; }
    ~FrameProbe() { --live; }
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
};

}  // namespace quillora::test
