/*
 * Runs timers on a millisecond counter instead of real time. start() queues an entry, and
 * advance() jumps from one due time to the next, calling back at each. settle() lets Qt events run
 * in between, so work resumed by one callback can start timers that join the same pass.
 */
#include "fakes/fake_timer_scheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

namespace quillora::test {

struct FakeTimerScheduler::Entry : TimerHandle {
    qint64 due = 0;
    qint64 order = 0;
    bool active = true;
    std::function<void()> callback;
    void cancel() override { active = false; }
    bool isActive() const override { return active; }
};

std::shared_ptr<TimerHandle> FakeTimerScheduler::start(int milliseconds, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->due = now_ + std::max(0, milliseconds);
    entry->order = sequence_++;
    entry->callback = std::move(callback);
    entries_.append(entry);
    return entry;
}

void FakeTimerScheduler::settle() {
    // Handling one event may post another, hence repeated passes; the fixed bound keeps endless
    // reposting from hanging a test.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FakeTimerScheduler::advance(int milliseconds) {
    const qint64 target = now_ + milliseconds;
    settle();
    for (;;) {
        std::shared_ptr<Entry> next;
        // Searched afresh each round because callbacks may start or cancel timers. In
        // advance(100), a timer due at 30 that starts one of 50 sees it fire at 80.
        for (const auto& e : entries_) {
            if (!e->active || e->due > target) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->order < next->order)) next = e;
        }
        if (!next) break;
        now_ = next->due;
        // Retired before its callback, so a nested advance() cannot fire it twice.
        next->active = false;
        entries_.removeOne(next);
        next->callback();
        settle();
    }
    now_ = target;
    entries_.removeIf([](const auto& e) { return !e->active; });
}

int FakeTimerScheduler::pendingCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->active; }));
}

}  // namespace quillora::test
