// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRemoteControl.hpp"

#include "ShowDocument.hpp"
#include "TOscReceiver.hpp"
#include "TRemoteServer.hpp"
#include "TimecodeFollower.hpp"
#include "TimecodeSettings.hpp"
#include "TimerEngine.hpp"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QTimer>

namespace quorvane {

TRemoteControl::TRemoteControl(TTimerEngine& engine, TShowDocument* show, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_show(show) {
    // The engine's notifiers keep their watchers for its whole life; this object may go first.
    const std::weak_ptr<bool> alive = m_alive;
    // Each watcher holds only a weak copy of m_alive and checks it first, so a notice that comes
    // after the destructor has reset m_alive calls nothing on this object.
    const auto watch = [this, alive](TNotifier& notifier) {
        notifier.Watch([this, alive] {
            if (!alive.expired())
                EngineChanged();
        });
    };
    watch(engine.StateChanged);
    for (TCommand* command :
         {&engine.actRun, &engine.actPause, &engine.actSetStartTime, &engine.actJump,
          &engine.actRestart, &engine.actMessageSend, &engine.actMessageClear})
        watch(command->Changed);
    auto& c = engine.Controls;
    // A change to any of these controls schedules one publish through EngineChanged, like the
    // engine's own notices.
    for (TControl* control : std::initializer_list<TControl*>{
             &c.edtMessageText,       &c.EdStartHours,     &c.EdStartMinutes,
             &c.EdStartSeconds,       &c.EdWarnHours,      &c.EdWarnMinutes,
             &c.EdWarnSeconds,        &c.EdAutoPauseHours, &c.EdAutoPauseMinutes,
             &c.EdAutoPauseSeconds,   &c.EdBackColour,     &c.EdMessageColour,
             &c.cbTransparent,        &c.cbShowTimePie,    &c.edMessageMode,
             &c.edMessageDisplayMode, &c.MnDisplayWindow,  &c.MnDisplayScreen,
             &c.MnFullScreen,         &c.cbFitTime,        &c.cbFitMessage})
        watch(control->Changed);
    if (m_show) {
        TShowRunner& runner = m_show->Runner();
        // Show and runner notices go through ShowChanged instead, which also starts or stops the
        // offset timer before publishing.
        for (TNotifier* notifier : {&m_show->Changed, &runner.Changed, &runner.actPrevious.Changed,
                                    &runner.actNext.Changed, &runner.actRunNext.Changed})
            notifier->Watch([this, alive] {
                if (!alive.expired())
                    ShowChanged();
            });
    }
    // Ticks into CheckOffset once a second; ShowChanged alone decides whether it runs.
    m_offsetTimer.setInterval(1000);
    connect(&m_offsetTimer, &QTimer::timeout, this, &TRemoteControl::CheckOffset);
    // The state lists the connected screens, which come and go without the engine.
    if (qGuiApp) {
        const auto watchScreen = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &TRemoteControl::EngineChanged);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
        // A screen that appears later is watched too, and its arrival is itself published.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            EngineChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TRemoteControl::EngineChanged);
    }
}

// Expires every weak copy the watchers captured, before any member is destroyed.
TRemoteControl::~TRemoteControl() {
    m_alive.reset();
}

// 0 while the remote is off or failed to start.
quint16 TRemoteControl::Port() const {
    return m_server ? m_server->Port() : 0;
}

QString TRemoteControl::Apply(const TRemoteSettings& settings) {
    m_settings = settings;
    // The receiver goes before the server, since it holds a reference to it.
    m_osc.reset();
    m_server.reset();
    m_offsetTimer.stop();
    if (!settings.Enabled)
        return {};
    TRemoteTarget target(m_engine, m_show);
    target.Timecode = m_timecode;
    target.TimecodeSettings = m_timecodeSettings;
    target.MidiSettings = m_midiSettings;
    auto server = std::make_unique<TRemoteServer>(target, m_guard, settings);
    QString error = server->Listen();
    // The new server is destroyed with this scope, so m_server stays null and Running() is false;
    // m_settings still keeps what was asked for.
    if (!error.isEmpty())
        return error;
    std::unique_ptr<TOscReceiver> osc;
    if (settings.OSC) {
        // Packets from other computers are taken only when the server listens on the network and
        // the settings also allow OSC from it; the receiver binds the same port number, on UDP.
        osc = std::make_unique<TOscReceiver>(*server, settings.Listen == RemoteListen::Network &&
                                                          settings.OSCFromNetwork);
        error = osc->Listen(server->Port());
        if (!error.isEmpty())
            return error;
    }
    // The members take the new objects only once every socket is bound.
    m_server = std::move(server);
    m_osc = std::move(osc);
    // Starts the offset timer if a show is open and queues the first publish to the new server.
    ShowChanged();
    return {};
}

void TRemoteControl::ShowChanged() {
    // The timer runs only while there is an offset to follow and someone to tell: a closed show
    // or a remote that is off costs nothing.
    const bool open = m_server && m_show && m_show->IsOpen();
    // QTimer::start would restart a running timer and shift its tick, so it is called only when
    // the wanted state differs.
    if (open != m_offsetTimer.isActive()) {
        if (open)
            m_offsetTimer.start();
        else
            m_offsetTimer.stop();
    }
    // Read now so the first tick of CheckOffset compares against the present offset and does not
    // publish an unchanged one.
    if (open)
        m_offset = m_show->Runner().Offset();
    EngineChanged();
}

void TRemoteControl::SetTimecode(TTimecodeFollower* follower, const TTimecodeSettings* settings) {
    m_timecode = follower;
    m_timecodeSettings = settings;
    if (!follower)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    follower->Changed.Watch([this, alive] {
        // Nothing is done once this object is gone, after the follower was cleared, or while the
        // remote is off.
        if (alive.expired() || !m_timecode || !m_server)
            return;
        // Frames come 24 to 30 times a second; a viewer needs the second it is in.
        std::optional<TTimecode> second = m_timecode->Latest();
        // With the frames zeroed, 01:00:05:12 and 01:00:05:13 both read 01:00:05:00, compare equal
        // below, and bring no publish.
        if (second)
            second->Frames = 0;
        TTimecodeHeard heard{m_timecode->Running(), second, m_timecode->Target()};
        if (heard == m_timecodeHeard)
            return;
        m_timecodeHeard = heard;
        EngineChanged();
    });
}

void TRemoteControl::CheckOffset() {
    if (!m_server || !m_show || !m_show->IsOpen())
        return;
    const std::optional<std::int64_t> offset = m_show->Runner().Offset();
    // Optionals compare by presence too: an empty offset equal to an empty stored one publishes
    // nothing.
    if (offset == m_offset)
        return;
    m_offset = offset;
    EngineChanged();
}

void TRemoteControl::EngineChanged() {
    // One change of the engine brings several notices; the clients get one message for all of
    // them, once the handler that made the change has returned.
    if (!m_server || m_publishQueued)
        return;
    // The flag is cleared before Publish runs, so a change made during Publish queues another
    // message; the queued call is dropped if this object is destroyed first.
    m_publishQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_publishQueued = false;
        if (m_server)
            m_server->Publish();
    });
}

QStringList TRemoteControl::ViewerAddresses(const TRemoteSettings& settings) {
    QStringList addresses;
    const QString port = QString::number(settings.Port);
    // Without network listening only the loopback address is offered, whatever the interfaces are.
    if (settings.Listen != RemoteListen::Network)
        return {QStringLiteral("http://127.0.0.1:%1/").arg(port)};
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // IPv6 addresses go in brackets as URLs require; link-local ones are left out.
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                addresses << QStringLiteral("http://%1:%2/").arg(address.toString(), port);
            else if (address.protocol() == QAbstractSocket::IPv6Protocol && !address.isLinkLocal())
                addresses << QStringLiteral("http://[%1]:%2/").arg(address.toString(), port);
        }
    }
    // When no interface qualifies, the loopback address is offered, so the list is never empty.
    if (addresses.isEmpty())
        addresses << QStringLiteral("http://127.0.0.1:%1/").arg(port);
    return addresses;
}

} // namespace quorvane
