// The container: lazy creation, one value per provider and per family id, overrides,
// disposal in reverse order of creation, invalidation of watchers, cycles.
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/services/cloud/current_user_stream.h"
#include "app/providers/offline_cloud_auth.h"
#include "core/providers/provider_container.h"

using namespace quillora;

namespace {

// Record of creations and disposals, in the order they happen. It is global because the recipes
// and the dispose action are plain functions without access to the fixture.
QStringList g_events;

struct Service {
    QString name;
    int dependency = 0;
    // The line is logged when the object is built. The recipes below ask for their dependency
    // first, so the dependency's line comes before their own.
    explicit Service(QString n, int d = 0) : name(std::move(n)), dependency(d) { g_events << "create " + name; }
};

// The container's dispose action. The destructor of Service logs nothing, so a "dispose" line
// proves that this action was called, not merely that the object was released.
void disposed(Service& s) { g_events << "dispose " + s.name; }

const Provider<Service> baseProvider(
    QStringLiteral("base"), [](ProviderContainer&) { return std::make_shared<Service>(QStringLiteral("base")); },
    disposed);
const Provider<Service> middleProvider(
    QStringLiteral("middle"),
    [](ProviderContainer& c) {
        // watch does two things: it creates the base if it is not there yet, and it ties this
        // value to it, so that invalidating the base also disposes middle.
        c.watch(baseProvider);
        return std::make_shared<Service>(QStringLiteral("middle"));
    },
    disposed);
const Provider<Service> topProvider(
    QStringLiteral("top"),
    [](ProviderContainer& c) {
        // Top depends on base only through middle, which makes a chain of two steps for the
        // invalidation test.
        c.watch(middleProvider);
        return std::make_shared<Service>(QStringLiteral("top"));
    },
    disposed);
// Reads the base without watching it.
const Provider<Service> readerProvider(
    QStringLiteral("reader"),
    [](ProviderContainer& c) {
        // read creates the base as watch does but leaves no tie, so the reader outlives an
        // invalidated base.
        c.read(baseProvider);
        return std::make_shared<Service>(QStringLiteral("reader"));
    },
    disposed);
// The id goes into the service's name, so "n1" logs "create note n1", while the container's own
// list writes the same value as "note(n1)".
const ProviderFamily<Service> noteFamily(
    QStringLiteral("note"),
    [](ProviderContainer&, const QString& id) { return std::make_shared<Service>(QStringLiteral("note ") + id); },
    disposed);

// A const object needs extern to be declared ahead of its definition. The recipe of loopA can then
// name loopB, and nothing is read until a test runs the recipes, when both objects exist.
extern const Provider<Service> loopB;
const Provider<Service> loopA(QStringLiteral("loopA"), [](ProviderContainer& c) {
    c.read(loopB);
    return std::make_shared<Service>(QStringLiteral("loopA"));
});
const Provider<Service> loopB(QStringLiteral("loopB"), [](ProviderContainer& c) {
    c.read(loopA);
    return std::make_shared<Service>(QStringLiteral("loopB"));
});

class ProviderContainerTest : public ::testing::Test {
protected:
    // The log outlives a single test in the same process, so it is emptied before each one.
    void SetUp() override { g_events.clear(); }
};

TEST_F(ProviderContainerTest, CreatesLazilyOnceAndDependenciesFirst) {
    ProviderContainer c;
    EXPECT_TRUE(g_events.isEmpty());
    // One read sets off the whole chain: the recipe of top asks for middle, whose recipe asks for
    // base. Creation order is therefore the order in which recipes finish, not the order in which
    // they were asked for.
    Service& top = c.read(topProvider);
    EXPECT_EQ(&top, &c.read(topProvider));
    EXPECT_EQ(g_events, (QStringList{"create base", "create middle", "create top"}));
    EXPECT_EQ(c.creationOrder(), (QStringList{"base", "middle", "top"}));
}

// The inner block ends the container's life, so its destructor does the disposing. The log is
// cleared just before, which leaves only the dispose lines to compare.
TEST_F(ProviderContainerTest, DisposesInReverseOrderOfCreation) {
    {
        ProviderContainer c;
        c.read(topProvider);
        c.read(noteFamily, QStringLiteral("n1"));
        g_events.clear();
    }
    EXPECT_EQ(g_events, (QStringList{"dispose note n1", "dispose top", "dispose middle", "dispose base"}));
}

TEST_F(ProviderContainerTest, FamiliesKeepOneValuePerId) {
    ProviderContainer c;
    Service& a = c.read(noteFamily, QStringLiteral("a"));
    Service& b = c.read(noteFamily, QStringLiteral("b"));
    EXPECT_NE(&a, &b);
    EXPECT_EQ(&a, &c.read(noteFamily, QStringLiteral("a")));
    EXPECT_EQ(a.name, QStringLiteral("note a"));
    EXPECT_EQ(c.creationOrder(), (QStringList{"note(a)", "note(b)"}));
    // Invalidation goes by id: "a" disappears while "b", from the same family, stays.
    c.invalidate(noteFamily, QStringLiteral("a"));
    EXPECT_FALSE(c.exists(noteFamily, QStringLiteral("a")));
    EXPECT_TRUE(c.exists(noteFamily, QStringLiteral("b")));
}

TEST_F(ProviderContainerTest, InvalidatingDisposesWatchersButNotReaders) {
    ProviderContainer c;
    c.read(topProvider);
    c.read(readerProvider);
    g_events.clear();
    // The base's watchers go first, the furthest one leading: top, then middle, then base. A value
    // is thus disposed while what it depends on is still there.
    c.invalidate(baseProvider);
    EXPECT_EQ(g_events, (QStringList{"dispose top", "dispose middle", "dispose base"}));
    EXPECT_TRUE(c.exists(readerProvider));
    EXPECT_FALSE(c.exists(middleProvider));
    g_events.clear();
    // All three were dropped, so one read of top builds the chain anew, again from the base up.
    c.read(topProvider);
    EXPECT_EQ(g_events, (QStringList{"create base", "create middle", "create top"}));
}

TEST_F(ProviderContainerTest, OverridesReplaceTheRecipeAndKeepTheDisposeAction) {
    // Building the fake already logs "create fake base", before any container exists; the clear
    // further down removes that line.
    auto fake = std::make_shared<Service>(QStringLiteral("fake base"));
    {
        ProviderContainer c;
        // The override must be in place before middle is read, because the recipe of middle
        // watches the base and would otherwise create the real one.
        c.overrideWithValue(baseProvider, fake);
        EXPECT_EQ(&c.read(middleProvider), &c.read(middleProvider));
        EXPECT_EQ(&c.read(baseProvider), fake.get());
        g_events.clear();
    }
    // The fake came from outside, yet the base provider's dispose action still runs on it, after
    // its watcher middle.
    EXPECT_EQ(g_events, (QStringList{"dispose middle", "dispose fake base"}));
    EXPECT_EQ(fake.use_count(), 1);  // the container let go of it
}

TEST_F(ProviderContainerTest, ACycleAndAReadAfterDisposalAreErrors) {
    ProviderContainer c;
    // loopA reads loopB, which reads loopA while that is still being created. The container must
    // notice this instead of recursing without end, and neither half-made value may stay
    // registered.
    EXPECT_THROW(c.read(loopA), ProviderError);
    EXPECT_FALSE(c.exists(loopA));
    EXPECT_FALSE(c.exists(loopB));
    c.dispose();
    // The base was not read before, so this error comes from the container being disposed, not
    // from a value that is gone.
    EXPECT_THROW(c.read(baseProvider), ProviderError);
}

TEST_F(ProviderContainerTest, AFailingRecipeLeavesNothingBehind) {
    // Static, so that the recipe's lambda can use it without a capture and the test can switch it
    // between two reads.
    static bool fail = true;
    static const Provider<Service> flaky(QStringLiteral("flaky"), [](ProviderContainer& c) {
        c.read(baseProvider);
        if (fail) throw std::runtime_error("not now");
        return std::make_shared<Service>(QStringLiteral("flaky"));
    });
    ProviderContainer c;
    EXPECT_THROW(c.read(flaky), std::runtime_error);
    EXPECT_FALSE(c.exists(flaky));
    fail = false;
    // The failed attempt must not be remembered as a value or as a creation still in progress, or
    // this second read could not succeed.
    EXPECT_EQ(c.read(flaky).name, QStringLiteral("flaky"));
}

// A sign-in whose changes a test drives.
class ScriptedAuth : public CloudAuthSession {
public:
    std::optional<CloudUser> user;
    QCoro::Task<void> initialize() override { co_return; }
    std::optional<CloudUser> currentUser() const override { return user; }
    bool hasAuthStream() const override { return true; }
};

TEST(CurrentUserStream, EmitsTheCurrentUserThenEveryChange) {
    ScriptedAuth auth;
    CurrentUserStream stream(auth);
    QSignalSpy values(&stream, &CurrentUserStream::userChanged);
    // The first value arrives through the event loop, not inside the constructor. A spy attached
    // after construction would otherwise miss it.
    ASSERT_TRUE(values.wait(1000));
    EXPECT_FALSE(values.at(0).at(0).value<std::optional<CloudUser>>().has_value());
    const CloudUser ada{QStringLiteral("u1"), QStringLiteral("ada@example.org")};
    emit auth.authStateChanged(ada);
    emit auth.authStateChanged(std::nullopt);
    // Three values: the empty one at the start, ada, then the sign-out. No wait is needed because
    // changes are passed on within the emit itself.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values.at(1).at(0).value<std::optional<CloudUser>>(), std::optional<CloudUser>(ada));
    EXPECT_FALSE(values.at(2).at(0).value<std::optional<CloudUser>>().has_value());
    QSignalSpy done(&stream, &CurrentUserStream::done);
    emit auth.authStreamEnded();
    EXPECT_EQ(done.size(), 1);
    // The stream has ended, so this change must not reach the listeners and the count stays at 3.
    emit auth.authStateChanged(ada);
    EXPECT_EQ(values.size(), 3);  // nothing after the end
}

TEST(CurrentUserStream, WithoutABackendEmitsNothingOnceAndEnds) {
    OfflineCloudAuth auth;
    CurrentUserStream stream(auth);
    QSignalSpy values(&stream, &CurrentUserStream::userChanged);
    QSignalSpy done(&stream, &CurrentUserStream::done);
    // Both spies are attached before the event loop runs, so waiting for the end also catches the
    // value emitted before it.
    ASSERT_TRUE(done.wait(1000));
    ASSERT_EQ(values.size(), 1);
    EXPECT_FALSE(values.at(0).at(0).value<std::optional<CloudUser>>().has_value());
    EXPECT_TRUE(stream.isDone());
}

}  // namespace
