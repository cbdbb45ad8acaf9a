// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// The report's values as the window and the PDF show them; empty for what is not known.

// A time of day as the clock showed it, "HH:MM:SS": the report counts past midnight into the next
// day, the clock starts again at 00:00:00.
QString ReportClockText(std::optional<std::int64_t> seconds);

// A length, "mm:ss" under an hour and "h:mm:ss" from one: "02:30", "1:02:03".
QString ReportDurationText(std::optional<std::int64_t> seconds);

// A signed length with a true minus sign: "+02:30", "\u221201:00", "+1:00:00"; nothing over or
// under is "00:00", without a sign.
QString ReportSignedText(std::optional<std::int64_t> seconds);

} // namespace quorvane
