// Waiting in a test, events processed, until a condition holds; the test fails when it does not
// hold within the limit (long enough for a loaded machine under the sanitizers).
#pragma once
#include <QTest>
#include <gtest/gtest.h>

namespace molv::test {
inline constexpr int kWaitMs = 60000;
} // namespace molv::test

#define MOLV_WAIT_UNTIL(condition)                                                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ::molv::test::kWaitMs)) << "waited for: " #condition

// Waits until the two are equal, then compares them, so that a failure shows both values.
#define MOLV_WAIT_EQ(actual, expected)                                                                                 \
    do {                                                                                                               \
        static_cast<void>(QTest::qWaitFor([&] { return bool((actual) == (expected)); }, ::molv::test::kWaitMs));       \
        ASSERT_EQ(actual, expected);                                                                                   \
    } while (false)
