// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteReport.hpp"

#include "CueTimeText.hpp"
#include "ShowDocument.hpp"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace quorvane {

namespace {

// Folds any count of seconds, negative or past a day, into a time of day on a clock of
// kSecondsPerDay seconds; an unknown time becomes JSON null rather than a text.
QJsonValue ClockValue(const std::optional<std::int64_t>& seconds) {
    if (!seconds)
        return QJsonValue::Null;
    // The % operator in C++ keeps the sign of the left side, so the day is added before the second
    // % to bring negative counts into range: for -60 this gives the day's length less 60, the last
    // minute of the previous day.
    const std::int64_t ofDay = (*seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    return QString::fromStdString(TimeOfDayText(static_cast<std::int32_t>(ofDay)));
}

// A duration stays as whole seconds, not a clock text, so overUnder keeps its sign; null when not
// known.
QJsonValue SecondsValue(const std::optional<std::int64_t>& seconds) {
    if (!seconds)
        return QJsonValue::Null;
    return static_cast<qint64>(*seconds);
}

// "2024-05-31", a date that exists; whatever else is no day.
std::optional<std::string> Day(const QString& text) {
    // The pattern fixes the shape to four, two and two digits; QDate then rejects dates that do
    // not exist, such as 2023-02-30. Static, so it is compiled only once.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch() || !QDate::fromString(text, Qt::ISODate).isValid())
        return std::nullopt;
    return text.toStdString();
}

} // namespace

// Key names and the meaning of null are the contract described with the declaration; each cue
// becomes one object in "cues", in report order.
QJsonObject RemoteReportJson(const TShowReport& report) {
    QJsonArray cues;
    for (const TCueReport& cue : report.Cues) {
        QJsonObject item;
        item[QLatin1String("number")] = static_cast<qint64>(cue.Number);
        item[QLatin1String("title")] = QString::fromStdString(cue.Title);
        item[QLatin1String("scheduledStart")] = ClockValue(cue.ScheduledStart);
        item[QLatin1String("scheduledEnd")] = ClockValue(cue.ScheduledEnd);
        item[QLatin1String("actualStart")] = ClockValue(cue.ActualStart);
        item[QLatin1String("actualEnd")] = ClockValue(cue.ActualEnd);
        item[QLatin1String("paused")] = static_cast<qint64>(cue.Paused);
        item[QLatin1String("added")] = static_cast<qint64>(cue.Added);
        item[QLatin1String("planned")] = SecondsValue(cue.Planned);
        item[QLatin1String("actual")] = SecondsValue(cue.Actual);
        item[QLatin1String("overUnder")] = SecondsValue(cue.OverUnder);
        cues.append(item);
    }
    QJsonArray days;
    for (const std::string& day : report.Days)
        days.append(QString::fromStdString(day));
    QJsonObject show;
    show[QLatin1String("name")] = QString::fromStdString(report.ShowName);
    show[QLatin1String("day")] =
        report.Day.empty() ? QJsonValue(QJsonValue::Null) : QString::fromStdString(report.Day);
    show[QLatin1String("days")] = days;
    show[QLatin1String("planned")] = static_cast<qint64>(report.Planned);
    show[QLatin1String("actual")] = static_cast<qint64>(report.Actual);
    show[QLatin1String("overUnder")] = static_cast<qint64>(report.OverUnder);
    QJsonObject body;
    body[QLatin1String("cues")] = cues;
    body[QLatin1String("show")] = show;
    return body;
}

TRemoteReportAnswer RemoteReport(const TShowDocument* show, const QUrlQuery& query) {
    // Every refusal carries an empty body and type; only the status and error are filled.
    const auto refuse = [](int status, const QString& error) {
        return TRemoteReportAnswer{{status, error}, {}, {}};
    };
    const QString format = query.queryItemValue(QStringLiteral("format"));
    // An absent or empty format means JSON.
    const bool csv = format == QLatin1String("csv");
    if (!csv && !format.isEmpty() && format != QLatin1String("json"))
        return refuse(400, QStringLiteral("the format is json or csv"));
    std::optional<std::string> day;
    // A "day" key that is present but empty fails Day and answers 400; only an absent key leaves
    // the choice of day to the show's Report.
    if (query.hasQueryItem(QStringLiteral("day"))) {
        day = Day(query.queryItemValue(QStringLiteral("day")));
        if (!day)
            return refuse(400, QStringLiteral("the day is written YYYY-MM-DD"));
    }
    // The query is checked before this, so a malformed query answers 400 even while no show is
    // open.
    if (!show)
        return refuse(409, QStringLiteral("no show is open"));
    const TShowReport report = show->Report(day);
    // A day the log has nothing on is told apart from a day on which no cue ran.
    if (day && std::find(report.Days.begin(), report.Days.end(), *day) == report.Days.end())
        return refuse(404, QStringLiteral("the show log has nothing on that day"));
    // CSV and JSON are built from the same report, so the two formats cover the same cues and
    // totals.
    if (csv)
        return {{}, QByteArray::fromStdString(ReportCsv(report)), "text/csv; charset=utf-8"};
    return {{},
            QJsonDocument(RemoteReportJson(report)).toJson(QJsonDocument::Compact),
            "application/json; charset=utf-8"};
}

} // namespace quorvane
