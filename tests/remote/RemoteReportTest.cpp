// SPDX-License-Identifier: GPL-3.0-or-later

// GET /api/report: the report as JSON from a hand-made report, and the route through a real
// socket with the server's guards.
#include "RemoteReport.hpp"

#include "remote/NetworkAddress.hpp"
#include "remote/RemoteFixture.hpp"
#include "report/ReportFixture.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The longest wait, in milliseconds, for a reply to finish.
constexpr int kWait = 10000;

// The third cue has no schedule, so its scheduled times, planned and overUnder are null, and its
// run crosses midnight: 23:59:50 to 01:03:20 is 10 s to midnight plus 3800 s, the 3810 in
// "actual". The show's totals sum the cues: planned 60 + 1200 = 1260, actual 90 + 1140 + 3810 =
// 5040, and overUnder 30 - 60 = -30 leaves out the panel's null.
TEST(RemoteReportJsonTest, EveryCueCarriesItsTimesAsTheClockShowedThemAndItsLengthsInSeconds) {
    const QJsonObject json = RemoteReportJson(ThreeCueReport());
    const QJsonArray cues = json.value(QLatin1String("cues")).toArray();
    ASSERT_EQ(cues.size(), 3);
    struct Field {
        const char* name;
        QJsonValue welcome, keynote, panel;
    } fields[] = {
        {"number", 1, 2, 4},
        {"title", QStringLiteral("Welcome"), QStringLiteral("Keynote \u2014 Dr. M\u00fcller"),
         QStringLiteral("Late panel")},
        {"scheduledStart", QStringLiteral("10:00:00"), QStringLiteral("10:01:00"),
         QJsonValue::Null},
        {"scheduledEnd", QStringLiteral("10:01:00"), QStringLiteral("10:21:00"), QJsonValue::Null},
        {"actualStart", QStringLiteral("10:00:05"), QStringLiteral("10:01:40"),
         QStringLiteral("23:59:50")},
        // Past midnight the clock read 01:03:20 again.
        {"actualEnd", QStringLiteral("10:01:35"), QStringLiteral("10:20:40"),
         QStringLiteral("01:03:20")},
        {"paused", 0, 65, 0},
        {"added", 30, -60, 0},
        {"planned", 60, 1200, QJsonValue::Null},
        {"actual", 90, 1140, 3810},
        {"overUnder", 30, -60, QJsonValue::Null},
    };
    // Each row names one field and its value for the three cues in order, so a field that drifts
    // is reported by name.
    for (const Field& field : fields) {
        const QLatin1String key(field.name);
        EXPECT_EQ(cues[0].toObject().value(key), field.welcome) << field.name;
        EXPECT_EQ(cues[1].toObject().value(key), field.keynote) << field.name;
        EXPECT_EQ(cues[2].toObject().value(key), field.panel) << field.name;
    }
    // Every cue has exactly as many keys as there are rows, so a field added without a row fails.
    for (const QJsonValue& cue : cues)
        EXPECT_EQ(cue.toObject().size(), static_cast<qsizetype>(std::size(fields)))
            << "no field more than the listed ones";
    const QJsonObject show = json.value(QLatin1String("show")).toObject();
    EXPECT_EQ(show.value(QLatin1String("planned")), QJsonValue(1260));
    EXPECT_EQ(show.value(QLatin1String("actual")), QJsonValue(5040));
    EXPECT_EQ(show.value(QLatin1String("overUnder")), QJsonValue(-30));
    EXPECT_EQ(show.value(QLatin1String("name")), QJsonValue(QStringLiteral("Gala night.csv")));
    EXPECT_EQ(show.value(QLatin1String("day")), QJsonValue(QStringLiteral("2024-05-31")));
    EXPECT_EQ(show.value(QLatin1String("days")).toArray(),
              QJsonArray({QStringLiteral("2024-05-30"), QStringLiteral("2024-05-31")}));

    // A default report gives an empty cue list and a day that is null rather than missing, since a
    // missing key reads as undefined and not null.
    const QJsonObject empty = RemoteReportJson(TShowReport{});
    EXPECT_TRUE(empty.value(QLatin1String("cues")).toArray().isEmpty());
    EXPECT_TRUE(empty.value(QLatin1String("show")).toObject().value(QLatin1String("day")).isNull());
}

// The reply as Qt's HTTP client sees it: status, Content-Type header and body.
struct TReply {
    int Status = 0;
    QByteArray Type;
    QByteArray Body;
    QJsonObject Json() const { return QJsonDocument::fromJson(Body).object(); }
};

// Sends through QNetworkAccessManager, so requests are shaped as an ordinary HTTP client shapes
// them, not written byte by byte.
class RemoteReportTest : public RemoteShowTest {
protected:
    QNetworkAccessManager client;

    TReply Send(const QByteArray& verb, const QString& path,
                const QHostAddress& to = QHostAddress(QHostAddress::LocalHost),
                const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        // The path, query included, goes into the URL as written, aimed at the given address on
        // the started port.
        QNetworkRequest request(
            QUrl(QStringLiteral("http://%1:%2%3").arg(to.toString()).arg(port).arg(path)));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        // sendCustomRequest takes any verb, which lets one helper send both GET and POST; the
        // unique_ptr deletes the reply when Send returns.
        std::unique_ptr<QNetworkReply> reply(client.sendCustomRequest(request, verb));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kWait)) << verb.data();
        // When the wait times out, the status attribute is not set and reads as 0.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }
};

// The rows run in order on one server. The row with no verb opens the three-cue show, so the first
// two rows meet no show and the rest meet one; the second row gets 400 and not 409, so the day is
// checked before the show is asked.
TEST_F(RemoteReportTest, TheRouteAnswersJsonOrCsvForTheChosenDayAndRefusesWhatItCannotAnswer) {
    Start();
    struct Case {
        const char* name;
        QByteArray verb;
        const char* path;
        int status;
        const char* error = "";
    } cases[] = {
        {"no show open", "GET", "/api/report", 409, "no show is open"},
        {"a malformed day is refused before the show is asked", "GET", "/api/report?day=31.05.2024",
         400, "the day is written YYYY-MM-DD"},
        {"open", {}, {}, 0},
        {"a day that is no date", "GET", "/api/report?day=2024-02-30", 400},
        {"a day with more after it", "GET", "/api/report?day=2024-05-31T10", 400},
        {"a day the log has nothing on", "GET", "/api/report?day=1999-01-01", 404,
         "the show log has nothing on that day"},
        {"another format", "GET", "/api/report?format=xml", 400, "the format is json or csv"},
        {"a day far too long", "GET", "/api/report?day=2024-05-31%s", 400,
         "the day is written YYYY-MM-DD"},
        {"a query past any request the server takes", "GET", "/api/report?format=json&x=%l", 413},
        {"POST", "POST", "/api/report", 405},
        {"the report", "GET", "/api/report", 200},
        {"the report as JSON by name", "GET", "/api/report?format=json", 200},
    };
    for (const Case& c : cases) {
        if (c.verb.isEmpty()) {
            world.OpenThree();
            continue;
        }
        // %s becomes 8000 ones after a valid day, and %l 80 KiB of x, more than any request the
        // server takes.
        QString path = QString::fromLatin1(c.path);
        path.replace(QLatin1String("%s"), QString(8000, QLatin1Char('1')));
        path.replace(QLatin1String("%l"), QString(80 * 1024, QLatin1Char('x')));
        const TReply reply = Send(c.verb, path);
        EXPECT_EQ(reply.Status, c.status) << c.name << ": " << reply.Body.toStdString();
        if (*c.error) {
            EXPECT_EQ(reply.Json().value(QLatin1String("error")).toString(),
                      QString::fromUtf8(c.error))
                << c.name;
        }
        // Content type and body are checked only on 200 answers.
        if (reply.Status != 200)
            continue;
        EXPECT_EQ(reply.Type, "application/json; charset=utf-8") << c.name;
        const QJsonObject json = reply.Json();
        EXPECT_TRUE(json.value(QLatin1String("cues")).isArray()) << c.name;
        const QJsonObject show = json.value(QLatin1String("show")).toObject();
        for (const char* key : {"planned", "actual", "overUnder"})
            EXPECT_TRUE(show.value(QLatin1String(key)).isDouble()) << c.name << ": " << key;
        // The JSON over HTTP equals the report built straight from the document, so the route
        // neither adds nor loses anything.
        EXPECT_EQ(json, RemoteReportJson(world.document.Report())) << c.name;
    }

    // CSV: the body starts with the UTF-8 byte order mark, then the header line ended by CRLF, and
    // equals ReportCsv as a whole.
    const TReply csv = Send("GET", QStringLiteral("/api/report?format=csv"));
    EXPECT_EQ(csv.Status, 200);
    EXPECT_EQ(csv.Type, "text/csv; charset=utf-8");
    EXPECT_TRUE(csv.Body.startsWith(QByteArray("\xEF\xBB\xBF") + kReportCsvHeader + "\r\n"))
        << csv.Body.left(200).toStdString();
    EXPECT_EQ(csv.Body.toStdString(), ReportCsv(world.document.Report()));

    // The connection goes to loopback but the Host header names another machine; the server
    // refuses it with 403.
    const TReply foreign =
        Send("GET", QStringLiteral("/api/report"), QHostAddress(QHostAddress::LocalHost),
             {{"Host", "quorvane.example.com"}});
    EXPECT_EQ(foreign.Status, 403) << "a name rebound to this address is refused";
    EXPECT_EQ(foreign.Json().value(QLatin1String("error")).toString(),
              QStringLiteral("unknown host name"));
}

// From the network address with a PIN set: the state may be watched without it, but the report in
// either format needs it.
TEST_F(RemoteReportTest, AnotherComputerGivesThePinForTheReport) {
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "this machine has no network address besides the loopback one";
    TRemoteSettings settings;
    settings.Listen = RemoteListen::Network;
    settings.PIN = "2468";
    Start(settings);
    world.OpenThree();
    EXPECT_EQ(Send("GET", QStringLiteral("/api/state"), network).Status, 200)
        << "the state is open to watch";
    // No PIN header at all: 401, as for a wrong PIN.
    EXPECT_EQ(Send("GET", QStringLiteral("/api/report"), network).Status, 401);
    EXPECT_EQ(Send("GET", QStringLiteral("/api/report?format=csv"), network).Status, 401);
    EXPECT_EQ(
        Send("GET", QStringLiteral("/api/report"), network, {{"X-Quorvane-PIN", "1111"}}).Status,
        401);
    const TReply right =
        Send("GET", QStringLiteral("/api/report"), network, {{"X-Quorvane-PIN", "2468"}});
    EXPECT_EQ(right.Status, 200);
    EXPECT_TRUE(right.Json().value(QLatin1String("cues")).isArray());
    // Loopback gets the report with no PIN.
    EXPECT_EQ(Send("GET", QStringLiteral("/api/report")).Status, 200)
        << "this computer needs no PIN";

    // Guesses at the report count as guesses at a command: five lock the address out.
    for (int i = 0; i < TRemoteGuard::kWrongPinsAllowed; ++i)
        EXPECT_EQ(
            Send("GET", QStringLiteral("/api/report?day=x"), network, {{"X-Quorvane-PIN", "1"}})
                .Status,
            401)
            << i;
    // The guesses carried a malformed day and still got 401, not 400, so the PIN is judged before
    // the query. After kWrongPinsAllowed of them the right PIN gets 403, and so does the state,
    // which needs no PIN.
    EXPECT_EQ(
        Send("GET", QStringLiteral("/api/report"), network, {{"X-Quorvane-PIN", "2468"}}).Status,
        403);
    EXPECT_EQ(Send("GET", QStringLiteral("/api/state"), network).Status, 403);
}

} // namespace
