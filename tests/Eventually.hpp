// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Waiting in a GUI test for what the event loop, the window manager or another process does.
// Qt Test's QTRY_ macros report to Qt Test, which does not run under GoogleTest: on a timeout they
// return from the test body without a failure, so the test passes having checked nothing. These
// fail the test instead.

#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvane::testing {

inline constexpr int kEventuallyMs = 15000;

// Processes events until `condition` holds, for at most `timeoutMs`.
template <class Condition>
::testing::AssertionResult Eventually(Condition condition, int timeoutMs = kEventuallyMs) {
    if (QTest::qWaitFor(condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not so after " << timeoutMs << " ms";
}

// The same, saying what `seen` reports at the end when it fails.
template <class Condition, class Seen>
::testing::AssertionResult Eventually(Condition condition, Seen seen,
                                      int timeoutMs = kEventuallyMs) {
    if (QTest::qWaitFor(condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "still " << QString(seen()).toStdString() << " after " << timeoutMs << " ms";
}

} // namespace quorvane::testing
