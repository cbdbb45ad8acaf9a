// SPDX-License-Identifier: GPL-3.0-or-later

// The viewer page in real headless Chromium against the running program: driven over Chromium's
// DevTools protocol, its screenshots show the digits in the running colour, then the expired
// colour, and the disconnected mark once the program has ended. The show's titles are checked
// against a remote in this process, with a show the test opens and loads.
#include "TRemoteControl.hpp"
#include "TRemoteServer.hpp"

#include "remote/RemoteFixture.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The limit in milliseconds for every wait in this file: starting a process, one HTTP or DevTools
// reply, and each polling loop as a whole.
constexpr int kWait = 30000;

// Binds a throwaway server on localhost to a port the system picks and returns that port's number.
// The probe is destroyed on return, which releases the port for the program to listen on. If
// listening fails, serverPort gives 0.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost));
    return probe.serverPort();
}

// A request to the program; the status, 0 when it did not answer.
int Call(QNetworkAccessManager& client, quint16 port, const QString& path, bool post) {
    // The path is appended straight after the port, so it must begin with "/". The JSON content
    // type is set for GET requests as well as POSTs.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The reply is owned here, so it is deleted on every return, the timeout included.
    std::unique_ptr<QNetworkReply> reply(post ? client.post(request, QByteArray("{}"))
                                              : client.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kWait))
        return 0;
    // A reply that finishes without an HTTP status, such as a refused connection, has no status
    // attribute, and toInt then gives 0, the same as a timeout.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Headless Chromium with one page, driven through its DevTools WebSocket.
class TBrowser {
public:
    // Starts Chromium with the given profile folder, reads its DevTools address from stderr, finds
    // the page target through /json/list, and opens a WebSocket to that target. It returns true
    // only once that socket is connected. Send, Evaluate and Screenshot depend on it.
    bool Start(const QString& profile) {
        // A debugging port of 0 makes Chromium choose its own port and print the address on
        // stderr. Allowing every origin lets the QWebSocket connect. The 640x360 window sets the
        // screenshots' size unless an Emulation override replaces it.
        QStringList arguments{QStringLiteral("--headless"),
                              QStringLiteral("--no-sandbox"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--disable-quic"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--remote-debugging-port=0"),
                              QStringLiteral("--remote-allow-origins=*"),
                              QStringLiteral("--window-size=640,360"),
                              QStringLiteral("--user-data-dir=") + profile,
                              QStringLiteral("about:blank")};
        m_process.start(QStringLiteral("chromium"), arguments);
        if (!m_process.waitForStarted(kWait))
            return false;
        // Stderr is added to err on each poll, so an address split across two reads still matches
        // once the rest arrives.
        QByteArray err;
        QString browserUrl;
        const QRegularExpression listening(QStringLiteral("DevTools listening on (ws://\\S+)"));
        (void)QTest::qWaitFor(
            [&] {
                err += m_process.readAllStandardError();
                const auto match = listening.match(QString::fromUtf8(err));
                if (match.hasMatch())
                    browserUrl = match.captured(1);
                // Polling stops when the address is found or Chromium has exited. The wait's own
                // result is ignored because browserUrl shows which of the two happened.
                return !browserUrl.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            kWait);
        // The stderr gathered so far is reported as a non-fatal failure, so the reason Chromium
        // gave shows in the test output.
        if (browserUrl.isEmpty()) {
            ADD_FAILURE() << "chromium: " << err.toStdString();
            return false;
        }
        // Only the port of the browser's address is used. The HTTP /json/list endpoint on that
        // same port lists the open targets.
        const QUrl url(browserUrl);
        QNetworkAccessManager client;
        QString pageUrl;
        (void)QTest::qWaitFor(
            [&] {
                // Each poll makes a fresh request. The inner wait bounds one request, and the
                // outer kWait bounds the whole search.
                std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(
                    QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(url.port())))));
                if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kWait))
                    return false;
                // When more than one page target is listed, the last one in the list is the one
                // used.
                for (const QJsonValue target : QJsonDocument::fromJson(reply->readAll()).array())
                    if (target[QLatin1String("type")] == QLatin1String("page"))
                        pageUrl = target[QLatin1String("webSocketDebuggerUrl")].toString();
                return !pageUrl.isEmpty();
            },
            kWait);
        if (pageUrl.isEmpty())
            return false;
        // Replies that carry an "id" are stored under that id for Send to collect. Messages
        // without an id, such as events, are dropped. The handler runs while a qWaitFor processes
        // events.
        QObject::connect(&m_page, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QLatin1String("id")))
                m_results[message[QLatin1String("id")].toInt()] = message;
        });
        // Opening is asynchronous. The wait below returns whether the connection succeeded within
        // kWait.
        m_page.open(QUrl(pageUrl));
        return QTest::qWaitFor([&] { return m_page.state() == QAbstractSocket::ConnectedState; },
                               kWait);
    }
    // Each test declares the browser after the object that owns its profile folder, so this
    // destructor runs first and Chromium has exited before that folder is removed.
    ~TBrowser() {
        m_page.close();
        m_process.kill();
        m_process.waitForFinished(kWait);
    }

    // Numbers each call, sends it, and waits for the reply with the same id. It returns that
    // reply's "result" object. If no reply arrives in time, or the reply has no result, it returns
    // an empty object. Erasing the entry leaves the map holding only replies that have not yet
    // been collected.
    QJsonObject Send(const char* method, const QJsonObject& parameters = {}) {
        // Ids start at 1 and are never reused, so a reply can only be matched to its own call.
        const int id = ++m_lastId;
        QJsonObject call{{QStringLiteral("id"), id},
                         {QStringLiteral("method"), QString::fromLatin1(method)},
                         {QStringLiteral("params"), parameters}};
        m_page.sendTextMessage(QString::fromUtf8(QJsonDocument(call).toJson()));
        if (!QTest::qWaitFor([&] { return m_results.count(id) > 0; }, kWait))
            return {};
        const QJsonObject result = m_results[id][QLatin1String("result")].toObject();
        m_results.erase(id);
        return result;
    }
    // With returnByValue set, Chromium sends the value itself rather than a handle to it. The
    // value is turned into text: a string passes through unchanged, true and false become "true"
    // and "false", and an absent value becomes an empty string.
    QString Evaluate(const QString& expression) {
        return Send("Runtime.evaluate",
                    {{QStringLiteral("expression"), expression},
                     {QStringLiteral("returnByValue"), true}})[QLatin1String("result")]
            .toObject()[QLatin1String("value")]
            .toVariant()
            .toString();
    }
    // captureScreenshot returns the PNG as base64 in "data". If the call fails, the data is empty
    // and the QImage is null, and PixelsOf then counts 0 pixels for it.
    QImage Screenshot() {
        const QByteArray png = QByteArray::fromBase64(
            Send("Page.captureScreenshot")[QLatin1String("data")].toString().toLatin1());
        return QImage::fromData(png, "PNG");
    }

private:
    QProcess m_process;
    QWebSocket m_page;
    int m_lastId = 0;
    // Replies received but not yet collected by Send, keyed by call id and filled by the socket's
    // message handler.
    std::map<int, QJsonObject> m_results;
};

// How many pixels are this colour, give or take a little rounding.
int PixelsOf(const QImage& image, QRgb colour) {
    // A pixel counts when each channel differs by at most 3 from the colour. For example, (2, 130,
    // 1) counts as (0, 128, 0). Alpha is not compared.
    int count = 0;
    // After conversion to RGB32, each scan line can be read as an array of width QRgb values.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::abs(qRed(line[x]) - qRed(colour)) <= 3 &&
                std::abs(qGreen(line[x]) - qGreen(colour)) <= 3 &&
                std::abs(qBlue(line[x]) - qBlue(colour)) <= 3)
                ++count;
    }
    return count;
}

} // namespace

TEST(ViewerChromium, ShowsTheStateColoursLiveAndMarksALostConnection) {
    QTemporaryDir folder;
    // An invalid temporary folder would leave the settings file and the profile with nowhere to
    // go.
    ASSERT_TRUE(folder.isValid());
    const quint16 port = FreePort();
    // The settings turn the remote on at the chosen port. They are written inside a block so the
    // QFile closes, and its data is flushed, before the program starts and reads it.
    const QString settings = folder.filePath(QStringLiteral("viewer.ini"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Times]\r\nStart Time=600\r\n[Remote]\r\nEnabled=1\r\nPort=" +
                   QByteArray::number(port) + "\r\n");
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform and the dummy audio driver let the program run without a display or a
    // sound device.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    program.setProcessEnvironment(environment);
    // QUORVANE_EXECUTABLE must expand to a string literal, as QStringLiteral requires. The
    // settings file's path is passed as the only argument.
    program.start(QStringLiteral(QUORVANE_EXECUTABLE), {settings});
    ASSERT_TRUE(program.waitForStarted(kWait));
    QNetworkAccessManager client;
    // Polling until /api/state answers 200 means the server is listening before the browser asks
    // it for the page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Call(client, port, QStringLiteral("/api/state"), false) == 200; }, kWait));

    TBrowser browser;
    ASSERT_TRUE(browser.Start(folder.filePath(QStringLiteral("profile"))));
    // The reply to Page.navigate does not mean the page has loaded. Readiness is taken from the
    // page setting its body's data-connection to "connected".
    browser.Send("Page.navigate",
                 {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/").arg(port)}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return browser.Evaluate(QStringLiteral("document.body.dataset.connection")) ==
                   QLatin1String("connected");
        },
        kWait));

    // The colours counted in the screenshots: the running digits, the expired digits, and the band
    // the page shows once the connection is lost.
    const QRgb running = qRgb(0x00, 0x80, 0x00);
    const QRgb expired = qRgb(0xFF, 0x00, 0x00);
    const QRgb mark = qRgb(0xFF, 0xD2, 0x00);
    // After the run request, screenshots are retaken until more than 500 pixels show the running
    // colour. The last shot stays in shot so that the failure message can report its count.
    ASSERT_EQ(Call(client, port, QStringLiteral("/api/run"), true), 200);
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = browser.Screenshot();
            return PixelsOf(shot, running) > 500;
        },
        kWait))
        << "running digits: " << PixelsOf(shot, running) << " pixels";
    // While the page is connected, not one pixel of the band's colour may show.
    EXPECT_EQ(PixelsOf(shot, mark), 0);

    // After the jump, the expired colour must pass 500 pixels and the running colour must drop to
    // none. A page that added the expired colour while keeping the running digits would therefore
    // fail.
    ASSERT_EQ(Call(client, port, QStringLiteral("/api/jump"), true), 200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = browser.Screenshot();
            return PixelsOf(shot, expired) > 500 && PixelsOf(shot, running) == 0;
        },
        kWait))
        << "expired digits: " << PixelsOf(shot, expired) << " pixels";

    // The program is made to end, and its exit is awaited, before the page is asked whether it has
    // noticed.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kWait));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return browser.Evaluate(QStringLiteral("document.body.dataset.connection")) ==
                   QLatin1String("disconnected");
        },
        kWait));
    shot = browser.Screenshot();
    // The band must cover more than 2000 pixels of the 640x360 shot.
    EXPECT_GT(PixelsOf(shot, mark), 2000) << "the disconnected band";
}

TEST(ViewerChromium, ShowsTheCuesTitleAsTextAndHidesItWhenAsked) {
    using namespace quorvane;
    using namespace quorvane::testing;
    // The server runs in this process, so the test can change the show directly and watch the page
    // follow.
    RemoteShow show;
    ShowWorld& world = show.world;
    world.Prepare(0, 600);
    // Wrapping Start lets a fatal assertion inside it end this test.
    ASSERT_NO_FATAL_FAILURE(show.Start());
    const quint16 port = show.port;

    TBrowser browser;
    ASSERT_TRUE(browser.Start(world.folder.filePath(QStringLiteral("profile"))));
    // Navigates to the page with the given query and waits until it reports itself connected. It
    // returns whether that happened within kWait.
    const auto open = [&](const QString& query) {
        browser.Send("Page.navigate",
                     {{QStringLiteral("url"),
                       QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(query)}});
        return QTest::qWaitFor(
            [&] {
                return browser.Evaluate(QStringLiteral("document.body.dataset.connection")) ==
                       QLatin1String("connected");
            },
            kWait);
    };
    // What a line shows: its text when it takes room on the page, "-" when it takes none.
    const auto shown = [&](const char* id) {
        // An element counts as taking no room when its bounding box has zero height or its
        // computed visibility is hidden.
        return browser.Evaluate(
            QStringLiteral(
                "(function () { const e = document.getElementById('%1');"
                " return e.getBoundingClientRect().height > 0 &&"
                " getComputedStyle(e).visibility !== 'hidden' ? e.textContent : '-'; })()")
                .arg(QLatin1String(id)));
    };
    // The height in CSS pixels of the box around the time. Titles that take room are expected to
    // shrink it.
    const auto timeHeight = [&] {
        return browser
            .Evaluate(QStringLiteral(
                "String(document.getElementById('time').getBoundingClientRect().height)"))
            .toDouble();
    };
    // A confidence monitor's proportions; the window Chromium was started with is shorter.
    const auto viewport = [&](int width, int height) {
        // The override sets the page's size whatever the window's size is. A scale factor of 1
        // keeps CSS pixels equal to screenshot pixels.
        browser.Send("Emulation.setDeviceMetricsOverride",
                     {{QStringLiteral("width"), width},
                      {QStringLiteral("height"), height},
                      {QStringLiteral("deviceScaleFactor"), 1},
                      {QStringLiteral("mobile"), false}});
    };
    // True when the upper element's bottom edge is at or above the lower one's top edge. The
    // comparison runs in the page and comes back as the text "true" or "false".
    const auto below = [&](const char* upper, const char* lower) {
        return browser.Evaluate(
                   QStringLiteral("String(document.getElementById('%1').getBoundingClientRect()"
                                  ".bottom <= document.getElementById('%2')"
                                  ".getBoundingClientRect().top)")
                       .arg(QLatin1String(upper), QLatin1String(lower))) == QLatin1String("true");
    };
    // fullTime is the time's height with no titles, at 800x450. Later checks compare against it to
    // prove the titles have stopped taking room.
    viewport(800, 450);
    ASSERT_TRUE(open(QString()));
    const double fullTime = timeHeight();
    EXPECT_GT(fullTime, 100);

    // An open show with nothing loaded looks as the page does without one.
    world.Open({CueOf("Welcome <b>all</b>", 60), CueOf("Keynote", 120)});
    // The expected state is the same as the state before, so there is nothing to poll for. A fixed
    // wait gives a wrong change time to appear.
    QTest::qWait(300);
    EXPECT_EQ(shown("cueTitle"), QStringLiteral("-"));
    EXPECT_EQ(shown("cueNext"), QStringLiteral("-"));
    EXPECT_EQ(timeHeight(), fullTime);

    // The first title contains markup characters. It must appear exactly as written, as text.
    world.document.Runner().Load(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shown("cueTitle") == QLatin1String("Welcome <b>all</b>"); }, kWait))
        << shown("cueTitle").toStdString();
    // String(null) is "null", so this passes only if no b element was made inside the title.
    EXPECT_EQ(browser.Evaluate(QStringLiteral("String(document.querySelector('#cueTitle b'))")),
              QStringLiteral("null"))
        << "the title's markup stays text";
    // The next line is the following cue's title with "Next: " in front.
    EXPECT_EQ(shown("cueNext"), QStringLiteral("Next: Keynote"));
    EXPECT_TRUE(below("cueTitle", "time")) << "the title is above the time";
    EXPECT_TRUE(below("time", "cueNext")) << "the next cue's title is below it";

    // A narrow window keeps the current title and leaves the next one out.
    viewport(400, 450);
    // Narrowing to 400 wide must hide the next cue's line while the current title stays above the
    // time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("cueNext") == QLatin1String("-"); }, kWait));
    EXPECT_EQ(shown("cueTitle"), QStringLiteral("Welcome <b>all</b>"));
    EXPECT_TRUE(below("cueTitle", "time"));
    // The width is restored so that later checks run at 800 again.
    viewport(800, 450);

    // The last cue has no next one.
    world.document.Runner().Load(1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown("cueTitle") == QLatin1String("Keynote"); }, kWait));
    // Loading the second and last cue leaves the next line hidden.
    EXPECT_EQ(shown("cueNext"), QStringLiteral("-"));

    // With title=0 in the query, both lines stay hidden even though a cue is loaded, and the time
    // returns to its full height.
    ASSERT_TRUE(open(QStringLiteral("?title=0")));
    QTest::qWait(300);
    EXPECT_EQ(shown("cueTitle"), QStringLiteral("-"));
    EXPECT_EQ(shown("cueNext"), QStringLiteral("-"));
    EXPECT_EQ(timeHeight(), fullTime);

    // The show closed: the titles go.
    ASSERT_TRUE(open(QString()));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown("cueTitle") == QLatin1String("Keynote"); }, kWait));
    world.document.Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("cueTitle") == QLatin1String("-"); }, kWait));
    EXPECT_EQ(timeHeight(), fullTime);
}

TEST(ViewerChromium, KeepsTheCuesTitlesRightAsTheShowsFieldsArriveApart) {
    using namespace quorvane;
    using namespace quorvane::testing;
    RemoteShow show;
    ShowWorld& world = show.world;
    world.Prepare(0, 600);
    ASSERT_NO_FATAL_FAILURE(show.Start());
    TRemoteControl& remote = show.remote;
    const quint16 port = show.port;
    // Scheduled, so that the paused cue's offset moves with the clock.
    std::vector<TCue> cues{CueOf("Welcome", 60), CueOf("Keynote", 120), CueOf("Panel", 180)};
    // kTenOClock is a fixed value from the test helpers.
    cues[0].ScheduledStart = kTenOClock;
    world.Open(cues);
    world.document.Runner().Load(0);
    // Running and then pausing leaves the loaded cue paused. RunPosted handles the posted work
    // those actions left.
    world.engine.actRun.Execute();
    world.engine.actPause.Execute();
    world.RunPosted();

    TBrowser browser;
    ASSERT_TRUE(browser.Start(world.folder.filePath(QStringLiteral("profile"))));
    // Counts the page's WebSockets: a viewer that started again from the whole state after each
    // change would show the right titles too, by another way.
    browser.Send("Page.enable");
    browser.Send("Page.addScriptToEvaluateOnNewDocument",
                 {{QStringLiteral("source"),
                   QStringLiteral("window.sockets = 0; const Native = window.WebSocket;"
                                  " window.WebSocket = function (url) { ++window.sockets;"
                                  " return new Native(url); };")}});
    // These are the same metrics as the other test's 800x450 viewport.
    browser.Send("Emulation.setDeviceMetricsOverride", {{QStringLiteral("width"), 800},
                                                        {QStringLiteral("height"), 450},
                                                        {QStringLiteral("deviceScaleFactor"), 1},
                                                        {QStringLiteral("mobile"), false}});
    browser.Send("Page.navigate",
                 {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/").arg(port)}});
    // The raw text of the element, whether it is visible or not.
    const auto text = [&](const char* id) {
        return browser.Evaluate(
            QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)));
    };
    // Polls until both lines read as given. On a timeout it records a failure with the texts
    // actually shown, and it returns the outcome so a caller can assert on it.
    const auto shows = [&](const char* title, const char* next) {
        const bool shown = QTest::qWaitFor(
            [&] {
                return text("cueTitle") == QLatin1String(title) &&
                       text("cueNext") == QLatin1String(next);
            },
            kWait);
        EXPECT_TRUE(shown) << text("cueTitle").toStdString() << " / "
                           << text("cueNext").toStdString();
        return shown;
    };
    ASSERT_TRUE(shows("Welcome", "Next: Keynote"));

    // The paused cue's offset, once a second, then the titles edited and another cue loaded:
    // each a change of the show's fields alone.
    const qint64 before = remote.Server()->Sequence();
    for (int second = 0; second < 3; ++second) {
        // Each pass moves the clock on by one second and has the remote check the offset. The
        // short wait lets each change be handled before the next.
        world.clock.second += 1;
        remote.CheckOffset();
        QTest::qWait(50);
    }
    ASSERT_TRUE(world.document.Replace(0, CueOf("Welcome, friends", 60)));
    world.RunPosted();
    EXPECT_TRUE(shows("Welcome, friends", "Next: Keynote"));
    ASSERT_TRUE(world.document.Replace(1, CueOf("Keynote (late)", 120)));
    world.RunPosted();
    EXPECT_TRUE(shows("Welcome, friends", "Next: Keynote (late)"));
    world.document.Runner().Load(1);
    world.RunPosted();
    EXPECT_TRUE(shows("Keynote (late)", "Next: Panel"));
    // Six changes in all, so the sequence must have grown by at least 6.
    EXPECT_GE(remote.Server()->Sequence(), before + 6);
    // One socket means the page followed every change on its first connection rather than
    // reconnecting.
    EXPECT_EQ(browser.Evaluate(QStringLiteral("String(window.sockets)")), QStringLiteral("1"))
        << "the viewer connected again";
}
