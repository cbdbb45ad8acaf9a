// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReportText.hpp"

#include <climits>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A function pointer lets one table cover the clock, duration and signed formatters.
struct TextCase {
    const char* name;
    QString (*text)(std::optional<std::int64_t>);
    std::optional<std::int64_t> seconds;
    const char* expected;
};

// Past midnight, 86400 + 1800 s reads "00:30:00". For LLONG_MIN, the magnitude 2^63 s is
// 2562047788015215 hours with 1808 s left over, which is 30:08. That magnitude itself does not fit
// in a signed 64-bit value.
const TextCase kTextCases[] = {
    {"an unknown time of day is empty", ReportClockText, std::nullopt, ""},
    {"midnight", ReportClockText, 0, "00:00:00"},
    {"a time of day", ReportClockText, 10 * 3600 + 5, "10:00:05"},
    {"past midnight the clock starts again", ReportClockText, 86400 + 1800, "00:30:00"},
    {"an unknown duration is empty", ReportDurationText, std::nullopt, ""},
    {"under an hour is mm:ss", ReportDurationText, 150, "02:30"},
    {"nothing is 00:00", ReportDurationText, 0, "00:00"},
    {"from an hour is h:mm:ss", ReportDurationText, 3723, "1:02:03"},
    {"ten hours and more", ReportDurationText, 36000, "10:00:00"},
    {"an overrun is signed plus", ReportSignedText, 150, "+02:30"},
    {"an underrun has a true minus sign", ReportSignedText, -60, "\u221201:00"},
    {"an hour under", ReportSignedText, -3600, "\u22121:00:00"},
    {"exactly on time has no sign", ReportSignedText, 0, "00:00"},
    {"an unknown over/under is empty", ReportSignedText, std::nullopt, ""},
    {"the most negative value keeps its magnitude", ReportSignedText, LLONG_MIN,
     "\u22122562047788015215:30:08"},
};

// Each case's name is printed when it fails, so one test reports every failing case separately.
TEST(ReportTextTest, ValuesReadAsTheOperatorReadsThem) {
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(c.text(c.seconds).toStdString(), c.expected) << c.name;
}

} // namespace
