/*
 * Feeds short sequences of key events to a HotkeyEdgeTracker and compares the pressed and released
 * edges it reports. Each sequence runs on a new tracker, because the result of an event depends on
 * those before it.
 */
#include "hotkey_edge_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::test {
namespace {

using Edge = HotkeyEdgeTracker::Edge;

struct KeyEvent {
    bool down;
    bool injected;
};

// Events that give Edge::none are left out, so the expected lists hold only real changes.
std::vector<Edge> edgesOf(const std::vector<KeyEvent>& events) {
    HotkeyEdgeTracker tracker;
    std::vector<Edge> edges;
    for (const KeyEvent& e : events)
        if (const Edge edge = tracker.onEvent(e.down, !e.down, e.injected); edge != Edge::none) edges.push_back(edge);
    return edges;
}

TEST(HotkeyEdgeTracker, OnlyTheUsersPressesAndReleasesCount) {
    // In "injected release while held", the user's press gives pressed, the injected release gives
    // nothing and leaves the key held, and the user's release then gives released.
    const struct {
        const char* label;
        std::vector<KeyEvent> events;
        std::vector<Edge> edges;
    } cases[] = {
        {"press and release", {{true, false}, {false, false}}, {Edge::pressed, Edge::released}},
        {"auto-repeat is one press", {{true, false}, {true, false}, {true, false}, {false, false}},
         {Edge::pressed, Edge::released}},
        {"a release without a press", {{false, false}}, {}},
        // The application restores CapsLock by injecting a press and a release of it.
        {"injected toggle while idle", {{true, true}, {false, true}}, {}},
        {"injected release while held", {{true, false}, {false, true}, {false, false}}, {Edge::pressed, Edge::released}},
        {"injected press before the user's", {{true, true}, {true, false}, {false, false}},
         {Edge::pressed, Edge::released}},
    };
    for (const auto& c : cases) EXPECT_EQ(edgesOf(c.events), c.edges) << c.label;
}

}  // namespace
}  // namespace quillora::test
