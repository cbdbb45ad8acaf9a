// SPDX-License-Identifier: GPL-3.0-or-later

#include "TAboutBox.hpp"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Finds the dialog's child label by its object name and returns its text, so each check names the
// label it reads.
QString LabelText(const TAboutBox& box, const char* name) {
    return box.findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

// Each case builds a box from a record pointer. A null record makes every field read "Updated at
// run-time", and a record without ProductName gives an empty product line and the caption "About "
// with nothing after it.
TEST(TAboutBox, ShowsWhatTheVersionRecordHolds) {
    const TVersionRecord full{{{"ProductName", "Quorvane"}, {"FileVersion", "1.2.3.4"}}};
    const TVersionRecord noName{{{"FileVersion", "1.2.3.4"}}};
    struct Case {
        const char* name;
        const TVersionRecord* record;
        const char* caption;
        const char* product;
        const char* version;
    } cases[] = {
        {"a full record", &full, "About Quorvane", "Quorvane", "1.2.3.4"},
        {"no record at all", nullptr, "About Updated at run-time", "Updated at run-time",
         "Updated at run-time"},
        {"a record without the product name", &noName, "About ", "", "1.2.3.4"},
    };
    for (const Case& c : cases) {
        TAboutBox box(c.record, nullptr);
        // Before the box is shown the title is still the generic one, so the caption is only
        // filled in by show().
        EXPECT_EQ(box.windowTitle(), QStringLiteral("About This Program")) << c.name;
        box.show();
        EXPECT_EQ(box.windowTitle(), QLatin1String(c.caption)) << c.name;
        EXPECT_EQ(LabelText(box, "ProgramName"), QLatin1String(c.product)) << c.name;
        EXPECT_EQ(LabelText(box, "Version"), QLatin1String(c.version)) << c.name;
        // The contact label comes from the class itself, so it is the same whatever record is
        // given.
        EXPECT_EQ(LabelText(box, "Email"), TAboutBox::ContactAddress()) << c.name;
    }
}

TEST(TAboutBox, EscapeClosesOnReleaseAndEnterPressesClose) {
    QWidget mainWindow;
    mainWindow.setGeometry(300, 200, 400, 300);
    mainWindow.show();
    TAboutBox box(nullptr, &mainWindow);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Once exposed, the box sits centred on the window passed to it as its parent.
    EXPECT_EQ(box.frameGeometry().center(), mainWindow.frameGeometry().center());

    QSignalSpy closed(&box, &QDialog::finished);
    QTest::keyPress(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible()) << "closed while Escape was still down";
    // The final true marks this release as auto-repeat, which must not close the box.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&box, &repeat);
    EXPECT_TRUE(box.isVisible()) << "closed by an auto-repeat release";
    // A real key release goes to the focused widget, so it is sent there when one exists.
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : &box,
                      Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    // One genuine release closes the box once, so finished is emitted a single time.
    EXPECT_EQ(closed.count(), 1);

    box.show();
    // Return presses the default Close button, which accepts the dialog.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}
