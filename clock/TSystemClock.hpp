// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimerEngine.hpp"

#include <QString>
#include <ctime>
#include <optional>

// The local time of day and the desktop locale's time separator. UI thread only.
//
// The clock modes ask for the time of day several times per 50 ms tick. Converting to local time
// makes the C library look at the time zone file again, so the time of day is converted once per
// second of the system clock and kept for the rest of that second; the separator is read from
// the locale once.
class TSystemClock : public quorvane::IClock {
public:
    int SecondOfDay() const override;
    std::string TimeSeparator() const override;

    // The separator between the hour and the minute fields of a Qt time format; ":" when the
    // format has none.
    static std::string SeparatorOf(const QString& timeFormat);

private:
    mutable std::time_t m_convertedSecond = -1;
    mutable int m_secondOfDay = 0;
    mutable std::optional<std::string> m_separator;
};
