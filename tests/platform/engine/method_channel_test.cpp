/*
 * Sends calls from the App side of a channel to a handler set on its Platform side and checks the
 * result that comes back. The handler gets the call and a reply function, and what it passes to
 * that function is what the awaited invoke() returns. Handlers are registered by channel name
 * outside the tests' own objects, so the fixture takes its handler away after each test.
 */
#include "platform/engine/method_channel.h"
#include "tests/support/test_env.h"

#include <QCborArray>
#include <QCborMap>
#include <gtest/gtest.h>

using namespace molv;

namespace {
const QString kChannel = QStringLiteral("test.channel");

struct ChannelTest : ::testing::Test {
    // An empty handler removes the registered one. The first test's handler refers to a local
    // variable of that test, so it must not be called once the test is over, and the other test
    // starts by expecting that no handler is set.
    ~ChannelTest() override { MethodChannels::setHandler(kChannel, ChannelSide::Platform, {}); }
};
} // namespace

TEST_F(ChannelTest, ArgumentsAndResultsKeepTheirTypes) {
    MethodCall seen;
    MethodChannels::setHandler(kChannel, ChannelSide::Platform, [&](const MethodCall& call, MethodReply reply) {
        seen = call;
        reply(MethodResult::success(call.arguments));
    });
    // The values true, 1, 1.0 and "1" are easily converted into one another. The type checks below
    // would show a 1.0 that came back as an integer, which a comparison of numbers could let
    // through.
    QCborMap args;
    args.insert(QStringLiteral("flag"), true);
    args.insert(QStringLiteral("int"), 1);
    args.insert(QStringLiteral("real"), 1.0);
    args.insert(QStringLiteral("text"), QStringLiteral("1"));
    args.insert(QStringLiteral("list"), QCborArray{1, QStringLiteral("two"), false});
    args.insert(QStringLiteral("map"), QCborMap{{QStringLiteral("k"), 2.5}});

    const MethodResult r =
        molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("echo"), args));

    ASSERT_TRUE(r.ok());
    EXPECT_EQ(seen.method, QStringLiteral("echo"));
    const QCborMap back = r.value.toMap();
    EXPECT_TRUE(back.value(QStringLiteral("flag")).isBool());
    EXPECT_TRUE(back.value(QStringLiteral("int")).isInteger());
    EXPECT_TRUE(back.value(QStringLiteral("real")).isDouble());
    EXPECT_TRUE(back.value(QStringLiteral("text")).isString());
    EXPECT_EQ(back.value(QStringLiteral("list")).toArray(), (QCborArray{1, QStringLiteral("two"), false}));
    EXPECT_EQ(back.value(QStringLiteral("map")).toMap().value(QStringLiteral("k")).toDouble(), 2.5);
}

TEST_F(ChannelTest, ErrorsAndMissingHandlersAreAnswered) {
    // No handler on the other side: "not implemented".
    auto none = molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("x")));
    EXPECT_EQ(none.kind, MethodResult::Kind::NotImplemented);

    // The method name selects how the handler answers: with an error, twice, not at all, or as not
    // implemented.
    MethodChannels::setHandler(kChannel, ChannelSide::Platform, [](const MethodCall& call, MethodReply reply) {
        if (call.method == QLatin1String("fail"))
            reply(MethodResult::error("E1", "went wrong"));
        else if (call.method == QLatin1String("twice")) {
            reply(MethodResult::success(1));
            reply(MethodResult::success(2));
        } else if (call.method == QLatin1String("silent")) {
            // drops the reply
        } else
            reply(MethodResult::notImplemented());
    });
    auto err = molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("fail")));
    EXPECT_EQ(err.kind, MethodResult::Kind::Error);
    EXPECT_EQ(err.errorCode, "E1");
    EXPECT_EQ(err.errorMessage, "went wrong");

    auto unknown = molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("nope")));
    EXPECT_EQ(unknown.kind, MethodResult::Kind::NotImplemented);

    // The first reply settles the call and the second has no effect, so the value is 1 and not 2.
    auto twice = molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("twice")));
    EXPECT_EQ(twice.value.toInteger(), 1);

    // The handler returns without using its reply function. The caller then gets an error with its
    // own code, and so is not left waiting for an answer that can no longer come.
    auto silent = molv::test::await(MethodChannels::invoke(kChannel, ChannelSide::App, QStringLiteral("silent")));
    EXPECT_EQ(silent.kind, MethodResult::Kind::Error);
    EXPECT_EQ(silent.errorCode, "no-reply");
}
