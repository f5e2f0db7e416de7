/*
 * Tests the two error hooks, one for errors reported by the toolkit and one for uncaught errors,
 * along with the description made from a C++ exception. The handlers are static, so the fixture
 * saves the current ones, starts each test with both empty and puts them back afterwards. Errors
 * enter by a direct report, through Qt's message functions or as QML warnings, and the tests
 * record what the handler receives.
 */
#include "core/services/diagnostics/error_hooks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/utils/traced_error.h"

using quillora::ErrorDetails;
using quillora::ErrorHooks;

namespace {

class ErrorHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedToolkit = ErrorHooks::toolkitErrorHandler();
        savedUncaught = ErrorHooks::uncaughtErrorHandler();
        ErrorHooks::setToolkitErrorHandler({});
        ErrorHooks::setUncaughtErrorHandler({});
    }
    void TearDown() override {
        ErrorHooks::setToolkitErrorHandler(savedToolkit);
        ErrorHooks::setUncaughtErrorHandler(savedUncaught);
    }
    ErrorHooks::ToolkitErrorHandler savedToolkit;
    ErrorHooks::UncaughtErrorHandler savedUncaught;
};

TEST_F(ErrorHooksTest, UncaughtHookAnswersFalseWithoutAHandlerAndChainsOtherwise) {
    EXPECT_FALSE(ErrorHooks::reportUncaughtError({QStringLiteral("t"), QStringLiteral("e"), {}}));

    QStringList calls;
    ErrorHooks::setUncaughtErrorHandler([&calls](const ErrorDetails& d) {
        calls << QStringLiteral("inner:") + d.error;
        return true;
    });
    // A handler installed later runs first and hands on to the one it replaced.
    auto previous = ErrorHooks::uncaughtErrorHandler();
    // The earlier handler is fetched before this call and captured by value. Looking it up inside
    // the lambda would return the lambda itself and recurse without end.
    ErrorHooks::setUncaughtErrorHandler([&calls, previous](const ErrorDetails& d) {
        calls << QStringLiteral("outer:") + d.error;
        return previous(d);
    });
    EXPECT_TRUE(ErrorHooks::reportUncaughtException(std::make_exception_ptr(std::runtime_error("lost task"))));
    EXPECT_EQ(calls, (QStringList{"outer:lost task", "inner:lost task"}));
}

TEST_F(ErrorHooksTest, DescribesExceptionsWithTheirTypeAndTrace) {
    const ErrorDetails traced = ErrorHooks::describe(std::make_exception_ptr(quillora::TracedError(QStringLiteral("x"))));
    EXPECT_EQ(traced.error, QStringLiteral("x"));
    EXPECT_FALSE(traced.stackTrace.isEmpty());
    const ErrorDetails plain = ErrorHooks::describe(std::make_exception_ptr(std::logic_error("y")));
    EXPECT_EQ(plain.type, QStringLiteral("std::logic_error"));
    EXPECT_EQ(plain.error, QStringLiteral("y"));
    // An int is no std::exception and has no what(), so a fixed text stands in for the message.
    EXPECT_EQ(ErrorHooks::describe(std::make_exception_ptr(42)).error, QStringLiteral("unknown exception"));
}

TEST_F(ErrorHooksTest, CriticalMessagesAndQmlWarningsReachTheToolkitHookButWarningsDoNot) {
    ErrorHooks::installPlatformBridges();
    QList<ErrorDetails> seen;
    ErrorHooks::setToolkitErrorHandler([&seen](const ErrorDetails& d) { seen << d; });
    qWarning("just a warning");
    qCritical("render thread lost its context");
    // Exactly one entry after two messages shows that the warning was held back.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].error, QStringLiteral("render thread lost its context"));
    EXPECT_EQ(seen[0].type, QStringLiteral("QtCriticalMsg"));
    EXPECT_FALSE(seen[0].fatal);

    QQmlEngine engine;
    ErrorHooks::watchQmlEngine(&engine);
    QQmlComponent component(&engine);
    // The component itself compiles. The undefined function is called only when create() completes
    // the object, so the error arrives as a runtime warning from the watched engine.
    component.setData("import QtQml\nQtObject { Component.onCompleted: undefinedFunction() }", QUrl("qrc:/probe.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].error.contains(QStringLiteral("undefinedFunction"))) << seen[1].error.toStdString();
}

}  // namespace
