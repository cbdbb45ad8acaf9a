// SPDX-License-Identifier: GPL-3.0-or-later

// Entry point of the widget tests: one QApplication for the whole executable, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    return RUN_ALL_TESTS();
}
