/*
 * Checks that tokens taken from a LifeGuard report alive until the guard ends, either by end() or
 * by its destruction, and that a copied token ends with them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/utils/life_guard.h"

namespace quillora::test {

TEST(LifeGuard, TokensLiveAsLongAsTheGuardAndEndTogether) {
    LifeToken early, late;
    {
        LifeGuard guard;
        early = guard.token();
        late = guard.token();
        EXPECT_TRUE(early.alive());
        EXPECT_TRUE(static_cast<bool>(late));
        guard.end();
        EXPECT_TRUE(guard.ended());
        EXPECT_FALSE(early.alive());
        EXPECT_FALSE(late.alive());
    }
    // The tokens are declared outside the block, so this one is asked after its guard is gone.
    EXPECT_FALSE(early.alive());
}

TEST(LifeGuard, DestroyingTheOwnerEndsItsTokensAndADefaultTokenIsNeverAlive) {
    struct Owner {
        LifeGuard guard;
    };
    auto owner = std::make_unique<Owner>();
    const LifeToken token = owner->guard.token();
    const LifeToken copy = token;
    ASSERT_TRUE(copy.alive());
    owner.reset();
    EXPECT_FALSE(token.alive());
    EXPECT_FALSE(copy.alive());
    EXPECT_FALSE(LifeToken().alive());
}

}  // namespace quillora::test
