#pragma once

#include <optional>

namespace quillora::test {

// A private PulseAudio server with one null sink ("speaker"), so that players have an
// output to play into on a machine without sound hardware. Start it once per test
// program (SetUpTestSuite) and stop it at the end; `skipReason` says why nothing can play.
class PrivateSpeaker {
public:
    static void start();
    static void stop();
    // None when the server runs; else the reason a playing test is skipped.
    static std::optional<const char*> skipReason();

private:
    static inline bool started_ = false;
    static inline std::optional<const char*> skipReason_;
};

}  // namespace quillora::test
