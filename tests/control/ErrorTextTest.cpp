// SPDX-License-Identifier: GPL-3.0-or-later

#include "ErrorText.hpp"

#include <gtest/gtest.h>

// A full stop is added only when the last character sorts after '.'. So '!' and ')' are kept as
// they are, while '/', digits and letters get one; for example "/media/" ends in '/', which comes
// after '.' in ASCII. An empty message stays empty.
TEST(ErrorText, FullStopAddedWhenTheLastCharacterSortsAfterIt) {
    struct {
        const char* name;
        const char* message;
        const char* shown;
    } cases[] = {
        {"a letter gets a full stop", "Audio file not found", "Audio file not found."},
        {"a digit gets a full stop", "Error code 5", "Error code 5."},
        {"a full stop stays single", "Audio file is empty.", "Audio file is empty."},
        {"a closing bracket sorts before it", "Device lost (code 7)", "Device lost (code 7)"},
        {"an exclamation mark sorts before it", "Stopped!", "Stopped!"},
        {"a slash sorts after it", "/media/", "/media/."},
        {"an empty message stays empty", "", ""},
        {"line breaks become Qt's", "First line\r\nsecond line", "First line\nsecond line."},
    };
    // The line-break row expects "\r\n" to become "\n", with the full stop still added after the
    // last letter.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), QString::fromUtf8(c.shown)) << c.name;
}
