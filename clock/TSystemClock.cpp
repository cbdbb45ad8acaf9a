// SPDX-License-Identifier: GPL-3.0-or-later

#include "TSystemClock.hpp"

#include <QDateTime>
#include <QLocale>
#include <QTime>

int TSystemClock::SecondOfDay() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Local time differs from the system clock by whole seconds, so within one second of the
    // system clock the time of day stays the same.
    if (now.tv_sec != m_convertedSecond) {
        m_convertedSecond = now.tv_sec;
        m_secondOfDay =
            QDateTime::fromSecsSinceEpoch(now.tv_sec).time().msecsSinceStartOfDay() / 1000;
    }
    return m_secondOfDay;
}

std::string TSystemClock::TimeSeparator() const {
    if (!m_separator)
        m_separator = SeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat));
    return *m_separator;
}

std::string TSystemClock::SeparatorOf(const QString& timeFormat) {
    const auto isHour = [](QChar c) { return c == QLatin1Char('h') || c == QLatin1Char('H'); };
    qsizetype i = 0;
    while (i < timeFormat.size() && !isHour(timeFormat[i]))
        ++i;
    while (i < timeFormat.size() && isHour(timeFormat[i]))
        ++i;
    QString separator;
    for (; i < timeFormat.size() && timeFormat[i] != QLatin1Char('m'); ++i) {
        if (timeFormat[i] != QLatin1Char('\''))
            separator += timeFormat[i];
    }
    separator = separator.trimmed();
    if (separator.isEmpty() || i == timeFormat.size())
        return ":";
    return separator.toStdString();
}
