// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteSettings.hpp"
#include "TRemoteGuard.hpp"

#include <QObject>
#include <QStringList>
#include <memory>

namespace quorvane {

class TTimerEngine;
class TRemoteServer;
class TOscReceiver;

// The remote control as the program runs it: the HTTP and WebSocket server and the OSC receiver
// as the settings ask, fed with every change of the engine. It reaches the engine only, never a
// window. UI thread only.
class TRemoteControl : public QObject {
    Q_OBJECT
public:
    explicit TRemoteControl(TTimerEngine& engine, QObject* parent = nullptr);
    ~TRemoteControl() override;

    // Stops what runs and starts what `settings` ask for. Returns why the remote could not
    // start, empty when it runs or is off; on an error nothing listens and the timer runs on.
    QString Apply(const TRemoteSettings& settings);
    const TRemoteSettings& Settings() const { return m_settings; }
    bool Running() const { return m_server != nullptr; }
    quint16 Port() const;
    TRemoteServer* Server() const { return m_server.get(); }
    TOscReceiver* Osc() const { return m_osc.get(); }

    // The addresses where the viewer opens: this machine's network addresses when the remote
    // listens on the network, the loopback address otherwise.
    static QStringList ViewerAddresses(const TRemoteSettings& settings);

private:
    void EngineChanged();

    TTimerEngine& m_engine;
    TRemoteSettings m_settings;
    TRemoteGuard m_guard;
    std::unique_ptr<TRemoteServer> m_server;
    std::unique_ptr<TOscReceiver> m_osc;
    bool m_publishQueued = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
