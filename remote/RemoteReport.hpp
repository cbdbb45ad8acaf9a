// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteAnswer.hpp"
#include "ShowReport.hpp"

#include <QByteArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <optional>
#include <string>

namespace quorvane {

class TShowDocument;

// GET /api/report as JSON: {"cues": [{"number", "title", "scheduledStart", "scheduledEnd",
// "actualStart", "actualEnd", "paused", "added", "planned", "actual", "overUnder"}], "show":
// {"name", "day", "days", "planned", "actual", "overUnder"}}. Times of day are "HH:MM:SS" as the
// clock showed them (the report counts past midnight, the clock starts again), durations whole
// seconds, overUnder positive for an overrun; null for what is not known.
QJsonObject RemoteReportJson(const TShowReport& report);

// The answer to GET /api/report with its query: "day=YYYY-MM-DD" chooses the day (400 when it
// is no date, 404 when the log has no event on it), "format=csv" the CSV export instead of JSON
// (400 for another format). 409 while no show is open, as the show's commands answer.
struct TRemoteReportAnswer {
    TRemoteAnswer Answer;
    QByteArray Body;
    QByteArray Type;
};
TRemoteReportAnswer RemoteReport(const TShowDocument* show, const QUrlQuery& query);

} // namespace quorvane
