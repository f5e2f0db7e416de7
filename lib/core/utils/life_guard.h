#pragma once

#include <memory>

namespace quillora {

// What a coroutine keeps of the object that started it, to ask after each co_await
// whether that object still exists. Copies are cheap; a default token is never alive.
class LifeToken {
public:
    LifeToken() = default;

    bool alive() const { return flag_ && *flag_; }
    explicit operator bool() const { return alive(); }

private:
    friend class LifeGuard;
    explicit LifeToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}

    std::shared_ptr<const bool> flag_;
};

// The one lifetime guard of the tree: an object whose coroutines or callbacks may run
// after it is gone holds a LifeGuard as a member and hands its tokens to them. The
// guard's end (at the latest its destruction) ends every token at once, so work resumed
// afterwards sees that its object is gone before it touches it. An owner whose
// destructor runs more code first calls end() at the top of it.
class LifeGuard {
public:
    LifeGuard() = default;
    ~LifeGuard() { end(); }
    LifeGuard(const LifeGuard&) = delete;
    LifeGuard& operator=(const LifeGuard&) = delete;

    LifeToken token() const { return LifeToken(flag_); }
    void end() { *flag_ = false; }
    bool ended() const { return !*flag_; }

private:
    std::shared_ptr<bool> flag_ = std::make_shared<bool>(true);
};

}  // namespace quillora
